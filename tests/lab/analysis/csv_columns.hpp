// A field of a summary's CSV table found by its column's name, so that a test
// does not depend on where a column stands.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace gep::lab {

inline std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (const char c : line) {
    if (c == ',') fields.emplace_back();
    else fields.back().push_back(c);
  }
  return fields;
}

// The field of `column` in the row whose first field is `row`; "(no row)" or
// "(no column)" when either is missing.
inline std::string CsvField(const std::string& table, const std::string& row, const std::string& column) {
  std::istringstream lines(table);
  std::string header;
  std::getline(lines, header);
  const std::vector<std::string> names = CsvFields(header);
  const auto at = std::find(names.begin(), names.end(), column);
  if (at == names.end()) return "(no column)";
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> fields = CsvFields(line);
    if (fields.front() == row) {
      EXPECT_EQ(fields.size(), names.size()) << line;
      const auto index = static_cast<std::size_t>(at - names.begin());
      return index < fields.size() ? fields[index] : "(short row)";
    }
  }
  return "(no row)";
}

}  // namespace gep::lab
