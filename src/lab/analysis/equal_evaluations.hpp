// Variants of different populations and generations compared at the same
// number of fitness evaluations.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "lab/analysis/variant_statistics.hpp"

namespace gep::lab {

// A run's budget: population x generations.
std::uint64_t EvaluationBudget(int population, int generations);

// P(g) at the last generation g whose evaluations, population x (g + 1), are
// at most `evaluations`; none when even generation 0 costs more.
std::optional<Proportion> SuccessAtEvaluations(std::span<const CumulativeSuccess> curve, int population,
                                               std::uint64_t evaluations);

// E(g) = population x (g + 1) x RunsNeeded(P(g)) for every generation of the
// curve (none where P is 0): the curve of effort by generation.
std::vector<std::optional<std::uint64_t>> EffortByGeneration(std::span<const CumulativeSuccess> curve, int population,
                                                             int generations);

}  // namespace gep::lab
