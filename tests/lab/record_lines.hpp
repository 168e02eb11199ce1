// What tests of record files share: a solved two-run record, a line with part
// of it replaced, and counting the occurrences of a text.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lab/records/execution_record.hpp"

namespace gep::lab {

// The target rule itself, as an evolved chromosome would hold it.
inline const std::string kSolution = std::string("IuOAcA3OaAcO13a1") + std::string(30, 'u');

// Two classic runs of three generations; solved, the second reaches 128 at
// generation 2 with kSolution.
inline ExecutionRecord TwoRunRecord(std::uint32_t seed, bool solved = true) {
  ExecutionRecord record;
  record.seed = seed;
  record.runs = {{std::nullopt, {1, 104, 120}, 0}, {std::nullopt, {100, 112, 124}, 0}};
  if (solved) {
    record.runs[1] = {2, {100, 124, 128}, 0};
    record.successfulRuns = 1;
    record.firstWinner = Winner{1, 2, kSolution, "I(u, O(c, A(a, A(1, 3))), A(3, O(c, O(a, 1))))"};
  }
  record.elapsedSeconds = 0.4;
  return record;
}

// `line` with the first `from` replaced by `to`; `from` must be there.
inline std::string Replaced(std::string line, const std::string& from, const std::string& to) {
  const auto at = line.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? line : line.replace(at, from.size(), to);
}

inline std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace gep::lab
