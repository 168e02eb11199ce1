#include "lab/rendering/svg_chart.hpp"
#include "base/rules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace gep::lab {
namespace svg {

std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string Label(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string Count(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Round steps, and always the first and the last generation.
std::vector<int> GenerationTicks(int last) {
  int step = 1;
  for (const int candidate : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}) {
    step = candidate;
    if (last / candidate <= 10) break;
  }
  std::vector<int> ticks;
  for (int g = 0; g < last; g += step)
    if (last - g >= (step + 1) / 2) ticks.push_back(g);  // not crowding the last tick
  ticks.push_back(last);
  return ticks;
}

void Text(std::ostream& out, double x, double y, const std::string& anchor, const std::string& text,
          const std::string& extra) {
  out << "<text x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" text-anchor=\"" << anchor << "\"" << extra << ">" << text
      << "</text>\n";
}

void Line(std::ostream& out, double x1, double y1, double x2, double y2, const std::string& style) {
  out << "<line x1=\"" << Num(x1) << "\" y1=\"" << Num(y1) << "\" x2=\"" << Num(x2) << "\" y2=\"" << Num(y2) << "\" "
      << style << "/>\n";
}

void Tick(std::ostream& out, const char* axis, double x, double y, const std::string& anchor, const std::string& text,
          const std::string& extra) {
  Text(out, x, y, anchor, text, std::string(" class=\"") + axis + "\"" + extra);
}

std::vector<double> NiceTicks(double highest, int most) {
  double step = 1;
  for (double decade = 1; decade <= 1e12; decade *= 10) {
    for (const double m : {1.0, 2.0, 5.0}) {
      step = m * decade;
      if (highest / step <= most) break;
    }
    if (highest / step <= most) break;
  }
  std::vector<double> ticks;
  for (double v = 0; v <= highest + 1e-9; v += step) ticks.push_back(v);
  return ticks;
}

std::string Grouped(double value) {
  const std::string digits = std::to_string(static_cast<long long>(std::llround(value)));
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0 && digits[i - 1] != '-') grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::vector<std::array<double, 2>> StepPoints(std::span<const StepCell> cells) {
  std::vector<std::array<double, 2>> points;
  if (cells.size() <= kMostSteps) {
    for (const StepCell& cell : cells) {
      points.push_back({cell.from, cell.value});
      points.push_back({cell.to, cell.value});
    }
    return points;
  }
  const std::size_t group = (cells.size() + kMostSteps - 1) / kMostSteps;
  for (std::size_t first = 0; first < cells.size(); first += group) {
    const StepCell& last = cells[std::min(cells.size(), first + group) - 1];
    if (!points.empty() && points.back()[1] == last.value) {
      points.back()[0] = last.to;
      continue;
    }
    points.push_back({cells[first].from, last.value});
    points.push_back({last.to, last.value});
  }
  return points;
}

double NiceTop(double highest) {
  constexpr std::array<double, 7> kTops = {0.05, 0.1, 0.2, 0.25, 0.4, 0.5, 1.0};
  return *std::find_if(kTops.begin(), kTops.end(), [&](double t) { return t >= highest - 1e-12; });
}

std::string Escaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '&') escaped += "&amp;";
    else if (c == '<') escaped += "&lt;";
    else if (c == '>') escaped += "&gt;";
    else if (c == '"') escaped += "&quot;";
    else escaped += c;
  }
  return escaped;
}

}  // namespace svg

namespace {

using svg::Count;
using svg::Label;
using svg::Line;
using svg::Num;
using svg::Text;

constexpr double kWidth = 960, kHeight = 760;
constexpr double kLeft = 90, kRight = 900;
// Top panel: fitness. Its lowest kLowBand pixels hold 0..kBreak, the rest kBreak..kMaxFitness.
constexpr double kFitnessTop = 100, kFitnessBottom = 420, kLowBand = 40;
constexpr double kBreak = 96;  // 1 to 96 hits all score 1, so values below this are 0 or 1
// Bottom panel: share solved.
constexpr double kSolvedTop = 455, kSolvedBottom = 625;
constexpr const char* kMeanColour = "#333333";
constexpr const char* kGridColour = "#e4e4e4";

// The variant's colour for the median and the solved share, tints of it for their bands.
struct Colours {
  std::string line, quartiles, solvedBand;
};

Colours ColoursOf(const std::string& colour) { return {colour, Tint(colour, 0.6), Tint(colour, 0.75)}; }

// Generation g is drawn at the middle of a cell from g - 0.5 to g + 0.5, so
// that the steps of the solved share have the same width at both ends.
struct GenerationScale {
  int last;
  double operator()(double g) const { return kLeft + (g + 0.5) / (last + 1.0) * (kRight - kLeft); }
};

// Linear from 0 to kBreak in the low band, linear from kBreak to kMaxFitness above it.
double FitnessY(double v) {
  const double breakY = kFitnessBottom - kLowBand;
  if (v <= kBreak) return kFitnessBottom - v / kBreak * kLowBand;
  return breakY - (v - kBreak) / (kMaxFitness - kBreak) * (breakY - kFitnessTop);
}

struct SolvedScale {
  double top;  // share at the top of the panel
  double operator()(double share) const { return kSolvedBottom - share / top * (kSolvedBottom - kSolvedTop); }
};

SolvedScale SolvedScaleOf(std::span<const GenerationRow> table, const ConvergenceStyle& style) {
  if (style.solvedTop) return {*style.solvedTop};
  double highest = 0;
  for (const GenerationRow& row : table) highest = std::max(highest, row.solvedInterval.high);
  return {svg::NiceTop(highest)};
}

std::string Stroke(const std::string& colour, double width, const std::string& extra = "") {
  return std::string("stroke=\"") + colour + "\" stroke-width=\"" + Label(width) + "\"" + extra;
}

using Point = std::array<double, 2>;

// `name` goes in the class attribute, for restyling the chart and finding its parts.
void Shape(std::ostream& out, const char* element, const char* name, const std::vector<Point>& points,
           const std::string& style) {
  out << '<' << element << " class=\"" << name << "\" " << style << " points=\"";
  for (std::size_t i = 0; i < points.size(); ++i)
    out << (i == 0 ? "" : " ") << Num(points[i][0]) << ',' << Num(points[i][1]);
  out << "\"/>\n";
}

// A step curve: each generation's value held across its cell.
template <class Value>
std::vector<Point> Steps(std::span<const GenerationRow> table, const GenerationScale& x, Value y) {
  std::vector<svg::StepCell> cells;
  cells.reserve(table.size());
  for (const GenerationRow& row : table) cells.push_back({x(row.generation - 0.5), x(row.generation + 0.5), y(row)});
  return svg::StepPoints(cells);
}

// The area between two curves: the upper one forward, the lower one back.
std::vector<Point> Band(std::vector<Point> upper, const std::vector<Point>& lower) {
  upper.insert(upper.end(), lower.rbegin(), lower.rend());
  return upper;
}

void LegendSwatch(std::ostream& out, double x, double y, const std::string& colour) {
  out << "<rect x=\"" << Num(x) << "\" y=\"" << Num(y - 11) << "\" width=\"28\" height=\"14\" fill=\"" << colour
      << "\"/>\n";
}

void FitnessPanel(std::ostream& out, std::span<const GenerationRow> table, const GenerationScale& x,
                  const Colours& colours) {
  // Grid and ticks: every 4 hits above the break, 0 and the break below it.
  for (double v = 100; v <= kMaxFitness; v += 4) {
    Line(out, kLeft, FitnessY(v), kRight, FitnessY(v), std::string("stroke=\"") + kGridColour + "\"");
    Text(out, kLeft - 8, FitnessY(v) + 4, "end", Label(v));
  }
  // The compressed part of the scale is shaded so that it does not read as more of the same.
  out << "<rect x=\"" << Num(kLeft) << "\" y=\"" << Num(FitnessY(kBreak)) << "\" width=\"" << Num(kRight - kLeft)
      << "\" height=\"" << Num(kLowBand) << "\" fill=\"#f4f4f4\"/>\n";
  Text(out, kLeft - 8, FitnessY(kBreak) + 4, "end", Label(kBreak));
  Text(out, kLeft - 8, FitnessY(0) + 4, "end", "0");
  Text(out, kRight - 6, FitnessY(kBreak / 2) + 4, "end", "scale compressed below 96",
       " font-size=\"11\" fill=\"#777\"");

  if (!table.empty()) {
    const auto q1 = [](const GenerationRow& r) { return FitnessY(r.q1); };
    const auto q3 = [](const GenerationRow& r) { return FitnessY(r.q3); };
    // The outline keeps a band of zero height (equal quartiles) visible.
    Shape(out, "polygon", "quartiles", Band(Steps(table, x, q3), Steps(table, x, q1)),
          std::string("fill=\"") + colours.quartiles + "\" fill-opacity=\"0.8\" stroke=\"" + colours.quartiles +
              "\" stroke-width=\"1.5\" stroke-linejoin=\"miter\"");
    Shape(out, "polyline", "mean", Steps(table, x, [](const GenerationRow& r) { return FitnessY(r.mean); }),
          std::string("fill=\"none\" ") + Stroke(kMeanColour, 1.5, " stroke-dasharray=\"6 4\""));
    Shape(out, "polyline", "median", Steps(table, x, [](const GenerationRow& r) { return FitnessY(r.median); }),
          std::string("fill=\"none\" ") + Stroke(colours.line, 2.5, " stroke-linejoin=\"miter\""));
  }

  // The left axis, broken where its scale changes.
  const double breakY = FitnessY(kBreak);
  Line(out, kLeft, kFitnessTop, kLeft, breakY - 4, "stroke=\"black\"");
  Line(out, kLeft, breakY + 4, kLeft, kFitnessBottom, "stroke=\"black\"");
  for (const double dy : {-4.0, 4.0})
    Line(out, kLeft - 6, breakY + dy + 3, kLeft + 6, breakY + dy - 3, "stroke=\"black\"");
  Line(out, kLeft, kFitnessBottom, kRight, kFitnessBottom, "stroke=\"black\"");
  Text(out, 0, 0, "middle", "Best fitness of the run",
       " transform=\"translate(" + Num(kLeft - 55) + "," + Num((kFitnessTop + kFitnessBottom) / 2) + ") rotate(-90)\"");

  // Legend, above the panel.
  const double y = kFitnessTop - 14;
  double lx = kLeft;
  Line(out, lx, y - 4, lx + 28, y - 4, Stroke(colours.line, 2.5));
  Text(out, lx + 34, y, "start", "Median");
  lx += 100;
  LegendSwatch(out, lx, y, colours.quartiles);
  Text(out, lx + 34, y, "start", "Quartiles (middle half of the runs)");
  lx += 290;
  Line(out, lx, y - 4, lx + 28, y - 4, Stroke(kMeanColour, 1.5, " stroke-dasharray=\"6 4\""));
  Text(out, lx + 34, y, "start", "Mean (pulled down by runs at fitness 0 or 1, see note)");
}

void SolvedPanel(std::ostream& out, std::span<const GenerationRow> table, const GenerationScale& x,
                 const SolvedScale& y, const Colours& colours) {
  for (int i = 0; i <= 5; ++i) {
    const double share = y.top * i / 5.0;
    if (i > 0) Line(out, kLeft, y(share), kRight, y(share), std::string("stroke=\"") + kGridColour + "\"");
    svg::Tick(out, "y-tick", kLeft - 8, y(share) + 4, "end", Label(share * 100.0));
  }
  if (!table.empty()) {
    Shape(out, "polygon", "solved-interval",
          Band(Steps(table, x, [&](const GenerationRow& r) { return y(r.solvedInterval.high); }),
               Steps(table, x, [&](const GenerationRow& r) { return y(r.solvedInterval.low); })),
          std::string("fill=\"") + colours.solvedBand + "\" stroke=\"none\"");
    Shape(out, "polyline", "solved", Steps(table, x, [&](const GenerationRow& r) { return y(r.solvedShare); }),
          std::string("fill=\"none\" ") + Stroke(colours.line, 2.5, " stroke-linejoin=\"miter\""));
  }
  Line(out, kLeft, kSolvedTop, kLeft, kSolvedBottom, "stroke=\"black\"");
  Line(out, kLeft, kSolvedBottom, kRight, kSolvedBottom, "stroke=\"black\"");
  Text(out, 0, 0, "middle", "Runs solved (%)",
       " transform=\"translate(" + Num(kLeft - 55) + "," + Num((kSolvedTop + kSolvedBottom) / 2) + ") rotate(-90)\"");

  // Legend in the top left corner, which a cumulative share leaves empty.
  out << "<rect x=\"" << Num(kLeft + 8) << "\" y=\"" << Num(kSolvedTop + 6) << "\" width=\"440\" height=\"26\" "
      << "fill=\"white\" fill-opacity=\"0.85\"/>\n";
  const double ly = kSolvedTop + 24;
  Line(out, kLeft + 16, ly - 4, kLeft + 44, ly - 4, Stroke(colours.line, 2.5));
  Text(out, kLeft + 50, ly, "start", "Runs solved by that generation");
  LegendSwatch(out, kLeft + 270, ly, colours.solvedBand);
  Text(out, kLeft + 304, ly, "start", "95% Wilson interval");
}

}  // namespace

void WriteConvergenceSvg(std::span<const GenerationRow> table, std::uint64_t executions, std::string_view seeds,
                         std::ostream& out, const ConvergenceStyle& style) {
  const GenerationScale x{style.lastGeneration.value_or(table.empty() ? 0 : std::max(0, table.back().generation))};
  const Colours colours = ColoursOf(style.colour);
  const std::uint64_t runs = table.empty() ? 0 : table.front().runs;

  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << kWidth << "\" height=\"" << kHeight
      << "\" viewBox=\"0 0 " << kWidth << ' ' << kHeight
      << "\" class=\"convergence\" font-family=\"sans-serif\" font-size=\"13\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  Text(out, kWidth / 2, 28, "middle", "Best fitness and runs solved per generation", " font-size=\"18\"");
  std::string subtitle = Count(executions, "execution", "executions");
  if (!seeds.empty())
    subtitle += std::string(seeds.find_first_of(",-") == std::string_view::npos ? " (seed " : " (seeds ") +
                std::string(seeds) + ")";
  subtitle += ", " + Count(runs, "run", "runs");
  Text(out, kWidth / 2, 50, "middle", subtitle, " fill=\"#555\"");

  // Generation ticks and faint guides through both panels.
  for (const int g : svg::GenerationTicks(x.last)) {
    Line(out, x(g), kFitnessTop, x(g), kFitnessBottom, std::string("stroke=\"") + kGridColour + "\"");
    Line(out, x(g), kSolvedTop, x(g), kSolvedBottom, std::string("stroke=\"") + kGridColour + "\"");
    Line(out, x(g), kFitnessBottom, x(g), kFitnessBottom + 5, "stroke=\"black\"");
    Line(out, x(g), kSolvedBottom, x(g), kSolvedBottom + 5, "stroke=\"black\"");
    svg::Tick(out, "x-tick", x(g), kSolvedBottom + 20, "middle", std::to_string(g));
  }
  FitnessPanel(out, table, x, colours);
  SolvedPanel(out, table, x, SolvedScaleOf(table, style), colours);
  Text(out, (kLeft + kRight) / 2, kSolvedBottom + 42, "middle", "Generation");

  // Why the mean leaves the band: the scoring, not the data, puts a floor under it.
  const std::string note = " font-size=\"12\" fill=\"#555\"";
  Text(out, kLeft, kHeight - 60, "start",
       "Note: fitness is the number of the 128 cases answered when above 96; 1 to 96 hits score 1, none scores 0.",
       note);
  Text(out, kLeft, kHeight - 41, "start",
       "Runs still at 1 pull the mean far below the median, and it often leaves the quartile band, which fitness in "
       "steps",
       note);
  Text(out, kLeft, kHeight - 22, "start", "of 4 keeps narrow. The median is the figure to read.", note);
  out << "</svg>\n";
}

}  // namespace gep::lab
