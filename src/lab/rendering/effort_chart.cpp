#include "lab/rendering/effort_chart.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "lab/common/fixed_text.hpp"
#include "lab/rendering/panel_grid.hpp"
#include "lab/rendering/study_groups.hpp"
#include "lab/rendering/svg_chart.hpp"
#include "lab/rendering/variant_looks.hpp"

namespace gep::lab {
namespace {

using svg::Escaped;

using svg::Line;
using svg::Num;
using svg::Text;

constexpr double kWidth = 960;
constexpr double kLeft = 110, kRight = 900;
constexpr double kPanelHeight = 110;
constexpr const char* kGridColour = "#e4e4e4";
constexpr const char* kBaselineGrey = "#b8b8b8";

// Decades of effort, 10^low to 10^high, that hold every value drawn.
struct LogRange {
  int low = 0, high = 1;
};

LogRange RangeOf(const VariantsSummary& summary) {
  double least = INFINITY, most = 0;
  const auto take = [&](std::optional<std::uint64_t> value) {
    if (!value || *value == 0) return;
    least = std::min(least, static_cast<double>(*value));
    most = std::max(most, static_cast<double>(*value));
  };
  for (const VariantSummary& v : summary.variants) {
    for (const auto& e : v.effortCurve) take(e);
    take(v.effortInterval.low);
    take(v.effortInterval.high);
  }
  if (most == 0) return {};
  LogRange range{static_cast<int>(std::floor(std::log10(least))), static_cast<int>(std::ceil(std::log10(most)))};
  if (range.high <= range.low) range.high = range.low + 1;
  return range;
}

struct Plot {
  Box box;
  int lastGeneration;
  LogRange range;

  double X(double g) const { return box.left + (g + 0.5) / (lastGeneration + 1.0) * (box.right - box.left); }
  double Y(double effort) const {
    const double at = (std::log10(effort) - range.low) / (range.high - range.low);
    return box.bottom - at * (box.bottom - box.top);
  }
};

using Point = std::array<double, 2>;

// The generations drawn: every one, or past kMostSteps one in every few and the last.
std::vector<std::size_t> Drawn(std::size_t generations) {
  const std::size_t stride = std::max<std::size_t>(1, (generations + svg::kMostSteps - 1) / svg::kMostSteps);
  std::vector<std::size_t> drawn;
  for (std::size_t g = 0; g < generations; g += stride) drawn.push_back(g);
  if (!drawn.empty() && drawn.back() + 1 != generations) drawn.push_back(generations - 1);
  return drawn;
}

// The curve in pieces, one per run of generations that have an effort.
std::vector<std::vector<Point>> Pieces(const VariantSummary& v, const Plot& plot) {
  std::vector<std::vector<Point>> pieces;
  bool open = false;
  for (const std::size_t g : Drawn(v.effortCurve.size())) {
    const auto& e = v.effortCurve[g];
    if (!e || *e == 0) {
      open = false;
      continue;
    }
    if (!open) pieces.emplace_back();
    open = true;
    pieces.back().push_back({plot.X(static_cast<double>(g)), plot.Y(static_cast<double>(*e))});
  }
  return pieces;
}

void Curve(std::ostream& out, const VariantSummary& v, const Plot& plot, const std::string& style, const char* cls,
           const Look* look) {
  std::vector<Point> all;
  for (const std::vector<Point>& piece : Pieces(v, plot)) {
    if (piece.size() == 1) {
      // A lone generation between gaps: a dot, as a line of one point draws nothing.
      out << "<circle class=\"" << cls << "\" cx=\"" << Num(piece[0][0]) << "\" cy=\"" << Num(piece[0][1])
          << "\" r=\"2\" fill=\"" << (look ? look->colour : kBaselineGrey) << "\"/>\n";
    } else {
      out << "<polyline class=\"" << cls << "\" " << style << " points=\"";
      for (std::size_t i = 0; i < piece.size(); ++i)
        out << (i == 0 ? "" : " ") << Num(piece[i][0]) << ',' << Num(piece[i][1]);
      out << "\"/>\n";
    }
    all.insert(all.end(), piece.begin(), piece.end());
  }
  if (look) out << MarkersAlong(all, *look, 0);
}

// The minimum, with its bootstrap interval as a short whisker.
void Minimum(std::ostream& out, const VariantSummary& v, const Plot& plot, const std::string& colour) {
  if (!v.effort.effort || !v.effort.generation || *v.effort.effort == 0) return;
  const double x = plot.X(*v.effort.generation);
  const double y = plot.Y(static_cast<double>(*v.effort.effort));
  const EffortInterval& interval = v.effortInterval;
  std::string tip =
      "least effort " + Thousands(*v.effort.effort) + " at generation " + std::to_string(*v.effort.generation);
  if (interval.resamples > 0)
    tip += "; 95% bootstrap interval " + (interval.low ? Thousands(*interval.low) : std::string("inf")) + " to " +
           (interval.high ? Thousands(*interval.high) : std::string("inf"));
  out << "<g class=\"effort-minimum\"><title>" << Escaped(tip) << "</title>\n";
  const std::string stroke = "stroke=\"" + colour + "\" stroke-width=\"1.6\"";
  if (interval.resamples > 0 && interval.low && *interval.low > 0) {
    const double low = plot.Y(static_cast<double>(*interval.low));
    const double high = interval.high ? plot.Y(static_cast<double>(*interval.high)) : plot.box.top;
    out << "<g class=\"effort-interval\">\n";
    Line(out, x, low, x, high, stroke);
    Line(out, x - 4, low, x + 4, low, stroke);
    if (interval.high) Line(out, x - 4, high, x + 4, high, stroke);
    else  // No upper bound: an open arrowhead at the top.
      out << "<polyline fill=\"none\" " << stroke << " points=\"" << Num(x - 4) << ',' << Num(high + 5) << ' ' << Num(x)
          << ',' << Num(high) << ' ' << Num(x + 4) << ',' << Num(high + 5) << "\"/>\n";
    out << "</g>\n";
  }
  out << "<circle cx=\"" << Num(x) << "\" cy=\"" << Num(y) << "\" r=\"3.5\" fill=\"white\" " << stroke << "/>\n";
  out << "</g>\n";
}

void Frame(std::ostream& out, const Plot& plot, bool yLabels) {
  const Box& b = plot.box;
  const int decades = plot.range.high - plot.range.low;
  const int every = decades > 5 ? 2 : 1;
  for (int k = plot.range.low; k <= plot.range.high; ++k) {
    const double y = plot.Y(std::pow(10.0, k));
    if (k > plot.range.low) Line(out, b.left, y, b.right, y, std::string("stroke=\"") + kGridColour + "\"");
    if (yLabels && (k - plot.range.low) % every == 0)
      svg::Tick(out, "y-tick", b.left - 6, y + 4, "end", svg::Grouped(std::pow(10.0, k)), " font-size=\"12\"");
  }
  for (const int g : {0, plot.lastGeneration}) {
    const double x = plot.X(g);
    Line(out, x, b.bottom, x, b.bottom + 4, "stroke=\"black\"");
    svg::Tick(out, "x-tick", x, b.bottom + 17, "middle", std::to_string(g), " font-size=\"12\"");
    if (plot.lastGeneration == 0) break;
  }
  Line(out, b.left, b.top, b.left, b.bottom, "stroke=\"black\"");
  Line(out, b.left, b.bottom, b.right, b.bottom, "stroke=\"black\"");
}

}  // namespace

bool HasEffortCurves(const VariantsSummary& summary) {
  return std::any_of(summary.variants.begin(), summary.variants.end(), [](const VariantSummary& v) {
    return std::any_of(v.effortCurve.begin(), v.effortCurve.end(), [](const auto& e) { return e && *e > 0; });
  });
}

void WriteEffortSvg(const VariantsSummary& summary, std::ostream& out) {
  const std::vector<Look> looks = VariantLooks(summary);
  const LogRange range = RangeOf(summary);
  int last = 0;
  for (const VariantSummary& v : summary.variants) last = std::max(last, v.settings.generations - 1);

  std::vector<std::string> titles;
  for (std::size_t i = 0; i < summary.variants.size(); ++i) titles.push_back(PanelTitle(summary, i));
  GridFrame frame;
  frame.left = kLeft;
  frame.right = kRight;
  frame.top = 96;
  frame.panelHeight = kPanelHeight;
  const PanelGrid grid = LayOutPanels(GridGroupsOf(summary), titles, frame);
  const double height = grid.bottom + 40;

  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << kWidth << "\" height=\"" << Num(height)
      << "\" viewBox=\"0 0 " << kWidth << ' ' << Num(height)
      << "\" class=\"effort-by-generation\" font-family=\"sans-serif\" font-size=\"13\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  Text(out, kWidth / 2, 28, "middle", "Computational effort by generation, by variant", " font-size=\"18\"");
  Text(out, kWidth / 2, 50, "middle",
       "Fitness evaluations to solve a run with 99% probability, logarithmic scale; a gap until a run succeeds",
       " fill=\"#555\"");
  Text(out, kWidth / 2, 68, "middle",
       "Whisker at each minimum: its 95% bootstrap interval, open at the top when unbounded", " fill=\"#555\"");
  for (const GridHeading& heading : grid.headings)
    Text(out, heading.x, heading.baseline, "start", Escaped(heading.text),
         " class=\"group-heading\" font-size=\"" + svg::Label(kGroupHeadingSize) + "\" font-weight=\"bold\"");
  for (const GridPanel& panel : grid.panels) {
    const Plot plot{panel.plot, last, range};
    const std::size_t i = panel.item;
    const std::size_t base = BaselineOf(summary, i);
    out << "<g class=\"cell\">\n";
    Frame(out, plot, panel.plot.left == kLeft);
    out << "<g class=\"panel-title\"><title>" << Escaped(titles[i]) << "</title>\n";
    for (std::size_t line = 0; line < panel.title.size(); ++line)
      Text(out, panel.titleBox.left, panel.titleBaseline + static_cast<double>(line) * grid.lineHeight, "start",
           Escaped(panel.title[line]),
           " font-size=\"" + svg::Label(frame.titleSize) + "\" fill=\"" + looks[i].colour + "\"");
    out << "</g>\n";
    if (base != i)
      Curve(out, summary.variants[base], plot,
            std::string("fill=\"none\" stroke=\"") + kBaselineGrey + "\" stroke-width=\"1.5\"", "baseline-effort",
            nullptr);
    std::string style = "fill=\"none\" stroke=\"" + looks[i].colour + "\" stroke-width=\"2\"";
    if (!looks[i].dash.empty()) style += " stroke-dasharray=\"" + looks[i].dash + "\"";
    Curve(out, summary.variants[i], plot, style, "effort", &looks[i]);
    Minimum(out, summary.variants[i], plot, looks[i].colour);
    out << "</g>\n";
  }
  Text(out, (kLeft + kRight) / 2, grid.bottom + 8, "middle", "Generation");
  Text(out, 0, 0, "middle", "Fitness evaluations",
       " transform=\"translate(18," + Num((frame.top + grid.bottom) / 2) + ") rotate(-90)\"");
  out << "</svg>\n";
}

}  // namespace gep::lab
