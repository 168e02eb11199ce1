// The per-generation table drawn as a chart for a paper: two panels on one
// generation axis. Above, the best fitness per generation (median over the
// interquartile band, and the mean) on a scale that gives the hit counts
// 96..128 most of the height; below, the share of runs solved by each
// generation as a step curve with its 95% Wilson band. Plain SVG 1.1.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lab/analysis/generation_table.hpp"

namespace gep::lab {

// `seeds` names the seeds covered ("1-40"); shown in the subtitle when not empty.
void WriteConvergenceSvg(std::span<const GenerationRow> table, std::uint64_t executions, std::string_view seeds,
                         std::ostream& out);

// The pieces both charts of the summary draw with.
namespace svg {

std::string Num(double value);    // a coordinate, to a tenth
std::string Label(double value);  // a tick label, without trailing zeros
std::string Count(std::uint64_t n, const char* one, const char* many);
// Ticks at round steps, always with the first and the last generation.
std::vector<int> GenerationTicks(int last);
void Text(std::ostream& out, double x, double y, const std::string& anchor, const std::string& text,
          const std::string& extra = "");
void Line(std::ostream& out, double x1, double y1, double x2, double y2, const std::string& style);
// The top of a scale of shares, from 5% to 100%, that holds `highest`.
double NiceTop(double highest);

}  // namespace svg
}  // namespace gep::lab
