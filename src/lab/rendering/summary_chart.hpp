// The chart of a sweep of several variants. Side by side, the cumulative
// share of runs solved, P, against the generation and against the fitness
// evaluations spent, population x (generation + 1): a larger population buys
// its rate with more evaluations. Up to kMostOverlaid variants share one
// panel of each (with their 95% Wilson bands while at most kMostBands);
// more get one small panel each, on shared axes, over the baseline's curve in
// grey. Below, when exactly one setting differs between the variants, the
// success rate of each against that setting's value (on a logarithmic scale
// when the values span a factor of ten), with its 95% Wilson interval. Every
// variant keeps its look (VariantLooks) throughout. Plain SVG 1.1.
#pragma once

#include <cstdint>
#include <ostream>

#include "lab/analysis/summary_variants.hpp"

namespace gep::lab {

// At most this many variants get their band drawn; more would hide each other.
inline constexpr std::size_t kMostBands = 3;
// More variants than this get small multiples instead of one tangle of curves.
inline constexpr std::size_t kMostOverlaid = 4;

void WriteVariantsSvg(const VariantsSummary& summary, std::uint64_t executions, std::ostream& out);

}  // namespace gep::lab
