// A field of a summary's CSV table found by its column's name, so that a test
// does not depend on where a column stands.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace gep::lab {

// A quoted field may hold commas, and "" stands for one quote in it.
inline std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') fields.back().push_back(line[++i]);
    else if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) fields.emplace_back();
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
