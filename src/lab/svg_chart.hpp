// The per-generation table drawn as a chart: best fitness (mean line over the
// interquartile band) against the left axis, the share of runs solved against
// the right one. Plain SVG 1.1 that any browser shows.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>

#include "lab/generation_table.hpp"

namespace gep::lab {

void WriteConvergenceSvg(std::span<const GenerationRow> table, std::uint64_t executions, std::ostream& out);

}  // namespace gep::lab
