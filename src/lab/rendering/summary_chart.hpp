// The chart of a sweep of several variants. Side by side, the cumulative
// share of runs solved, P, against the generation and against the fitness
// evaluations spent, population x (generation + 1): a larger population buys
// its rate with more evaluations. Groups of up to kMostOverlaid variants
// share one panel of each per group (with their 95% Wilson bands while at
// most kMostBands); larger ones get one small panel per variant, on shared
// axes, over their group's baseline's curve in grey, under a heading per
// group. Reference figures from outside the study stand as labelled hollow
// diamonds at (population x generations, rate) in the panels by evaluations.
// Below, when exactly one setting differs between the variants, the success
// rate of each against that setting's value (on a logarithmic scale when the
// values span a factor of ten), with its 95% Wilson interval. Every variant
// keeps its look (VariantLooks) throughout, and the legend shows it. Plain
// SVG 1.1.
#pragma once

#include <cstdint>
#include <ostream>

#include "lab/analysis/summary_variants.hpp"

namespace gep::lab {

// At most this many variants get their band drawn; more would hide each other.
inline constexpr std::size_t kMostBands = 3;
// More variants than this in a group get small multiples instead of one tangle of curves.
inline constexpr std::size_t kMostOverlaid = 4;

void WriteVariantsSvg(const VariantsSummary& summary, std::uint64_t executions, std::ostream& out);

}  // namespace gep::lab
