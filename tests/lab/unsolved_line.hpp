// The record line of a classic execution of `seed` in which no run succeeds,
// for tests that write sweep files of many seeds.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace gep::lab
