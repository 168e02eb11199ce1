// The record line of an execution of `seed` in which no run succeeds, for
// tests that write sweep files of many seeds; and the lines of a file.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "base/shape.hpp"
#include "lab/record_lines.hpp"
#include "lab/records/record_json.hpp"

namespace gep::lab {

inline std::string UnsolvedLine(std::uint32_t seed) {
  const Shape classic;
  ExecutionRecord record;
  record.seed = seed;
  record.runs = UnsolvedRuns(UnsolvedFitness(seed, classic), classic);
  return ToJsonLine(record);
}

// As a sweep of `variant` writes it: the record names its settings.
inline std::string UnsolvedLine(const Shape& variant, std::uint32_t seed) {
  ExecutionRecord record;
  record.seed = seed;
  record.settings = variant;
  record.runs = UnsolvedRuns(UnsolvedFitness(seed, variant), variant);
  return ToJsonLine(record);
}

inline std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace gep::lab
