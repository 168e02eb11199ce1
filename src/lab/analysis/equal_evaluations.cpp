#include "lab/analysis/equal_evaluations.hpp"

#include <algorithm>

namespace gep::lab {
namespace {

// The point of the curve that stands for generation g; past its end, the last.
const CumulativeSuccess& PointAt(std::span<const CumulativeSuccess> curve, int g) {
  const auto point =
      std::find_if(curve.begin(), curve.end(), [g](const CumulativeSuccess& p) { return g <= p.through; });
  return point == curve.end() ? curve.back() : *point;
}

}  // namespace

std::uint64_t EvaluationBudget(int population, int generations) {
  return static_cast<std::uint64_t>(population) * static_cast<std::uint64_t>(generations);
}

std::optional<Proportion> SuccessAtEvaluations(std::span<const CumulativeSuccess> curve, int population,
                                               std::uint64_t evaluations) {
  if (curve.empty() || population <= 0) return std::nullopt;
  const std::uint64_t affordable = evaluations / static_cast<std::uint64_t>(population);  // generations paid for
  if (affordable == 0) return std::nullopt;
  // A budget beyond the runs' own stops at their last generation.
  const auto last = static_cast<std::uint64_t>(curve.back().through);
  const int g = static_cast<int>(std::min(affordable - 1, last));
  return PointAt(curve, g).probability;
}

std::vector<std::optional<std::uint64_t>> EffortByGeneration(std::span<const CumulativeSuccess> curve, int population,
                                                             int generations) {
  std::vector<std::optional<std::uint64_t>> efforts;
  if (curve.empty()) return efforts;
  for (int g = 0; g < generations; ++g) {
    const std::optional<std::uint64_t> runs = RunsNeeded(PointAt(curve, g).probability.rate);
    efforts.push_back(runs ? std::optional(EvaluationBudget(population, g + 1) * *runs) : std::nullopt);
  }
  return efforts;
}

}  // namespace gep::lab
