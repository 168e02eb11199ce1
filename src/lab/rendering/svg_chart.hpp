// The per-generation table drawn as a chart for a paper: two panels on one
// generation axis. Above, the best fitness per generation (median over the
// interquartile band, and the mean) on a scale that gives the hit counts
// 96..128 most of the height; below, the share of runs solved by each
// generation with its 95% Wilson band. Every value is one generation's, so
// every curve is a step curve. Plain SVG 1.1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lab/analysis/generation_table.hpp"
#include "lab/rendering/variant_looks.hpp"

namespace gep::lab {

// How the chart of one variant of a study draws: in the variant's colour, on
// axes shared with the other variants' charts so that they compare at a glance.
struct ConvergenceStyle {
  std::string colour = kClassicColour;  // the median and the solved share; their bands in tints of it
  std::optional<int> lastGeneration;    // where the generation axis ends; by default the table's last
  std::optional<double> solvedTop;      // the share at the top of the solved panel; by default the table's own
};

// `seeds` names the seeds covered ("1-40"); shown in the subtitle when not empty.
void WriteConvergenceSvg(std::span<const GenerationRow> table, std::uint64_t executions, std::string_view seeds,
                         std::ostream& out, const ConvergenceStyle& style = {});

// The pieces both charts of the summary draw with.
namespace svg {

std::string Num(double value);    // a coordinate, to a tenth
std::string Label(double value);  // a tick label, without trailing zeros
std::string Count(std::uint64_t n, const char* one, const char* many);
// Text for an element or an attribute: the markup characters as entities.
std::string Escaped(const std::string& text);
// Ticks at round steps, always with the first and the last generation.
std::vector<int> GenerationTicks(int last);
void Text(std::ostream& out, double x, double y, const std::string& anchor, const std::string& text,
          const std::string& extra = "");
// The same with a class, for finding ticks of one axis.
void Tick(std::ostream& out, const char* axis, double x, double y, const std::string& anchor, const std::string& text,
          const std::string& extra = "");
void Line(std::ostream& out, double x1, double y1, double x2, double y2, const std::string& style);
// The top of a scale of shares, from 5% to 100%, that holds `highest`.
double NiceTop(double highest);
// Round steps from 0 up to `highest` or just below: 0, 5000, 10000, ...
std::vector<double> NiceTicks(double highest, int most = 6);
// A count with thousands apart: "12,000".
std::string Grouped(double value);

// One value held across a cell of the horizontal axis, from `from` to `to`.
struct StepCell {
  double from, to, value;
};
// A curve of more cells than this is drawn with no more steps, so that a
// page's size follows its variants and not how many generations they ran.
inline constexpr std::size_t kMostSteps = 250;
// The corners of a step curve over consecutive cells: two per cell, or, past
// kMostSteps cells, two per group of equal width, each held at the value of
// its last cell, neighbours of one value joined into one step.
std::vector<std::array<double, 2>> StepPoints(std::span<const StepCell> cells);

}  // namespace svg
}  // namespace gep::lab
