// The chart of a sweep of several variants. Above, the cumulative share of
// runs solved by each generation, P(g), one step curve per variant (with its
// 95% Wilson band while there are few enough to tell apart). Below, when
// exactly one setting differs between the variants, the success rate of each
// against that setting's value, with its 95% Wilson interval. A legend names
// every variant; colour and dash pattern together tell them apart. Plain SVG 1.1.
#pragma once

#include <cstdint>
#include <ostream>

#include "lab/analysis/summary_variants.hpp"

namespace gep::lab {

// At most this many variants get their band drawn; more would hide each other.
inline constexpr std::size_t kMostBands = 3;

void WriteVariantsSvg(const VariantsSummary& summary, std::uint64_t executions, std::ostream& out);

}  // namespace gep::lab
