// Published or outside figures set beside a study's own: a small CSV file,
// one row per figure, never mistaken for the study's records.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "base/target_rule.hpp"
#include "lab/analysis/statistics.hpp"

namespace gep::lab {

// A header line, then one row each:
//   label,target,population,generations,runs,successes,rate,effort
// target in the target syntax; either successes or rate given (the other
// empty), rate as a share (0.26) or a percentage (26%); effort empty when not
// known. Lines starting with '#' and blank lines are skipped.
struct ReferenceFigure {
  std::string label;
  Rule target{};
  int population = 0;
  int generations = 0;
  std::uint64_t runs = 0;
  std::optional<std::uint64_t> successes;
  double rate = 0.0;  // successes / runs when successes are given
  Interval interval;  // 95% Wilson of rate over runs
  std::optional<std::uint64_t> effort;
};

// Throws LabError naming the file, the line and what is wrong there.
std::vector<ReferenceFigure> ReadReferenceFigures(std::istream& in, const std::string& name);

}  // namespace gep::lab
