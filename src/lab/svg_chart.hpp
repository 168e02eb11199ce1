// The per-generation table drawn as a chart for a paper: two panels on one
// generation axis. Above, the best fitness per generation (median over the
// interquartile band, and the mean) on a scale that gives the hit counts
// 96..128 most of the height; below, the share of runs solved by each
// generation as a step curve with its 95% Wilson band. Plain SVG 1.1.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>

#include "lab/generation_table.hpp"

namespace gep::lab {

// `seeds` names the seeds covered ("1-40"); shown in the subtitle when not empty.
void WriteConvergenceSvg(std::span<const GenerationRow> table, std::uint64_t executions, std::string_view seeds,
                         std::ostream& out);

}  // namespace gep::lab
