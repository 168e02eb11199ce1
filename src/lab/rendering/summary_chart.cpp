#include "lab/rendering/summary_chart.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "lab/rendering/svg_chart.hpp"
#include "lab/rendering/variant_looks.hpp"

namespace gep::lab {
namespace {

using svg::Label;
using svg::Line;
using svg::Num;
using svg::Text;

constexpr double kWidth = 960;
constexpr double kLeft = 90, kRight = 900;
constexpr double kFirstTop = 100;
constexpr double kRatesHeight = 220;
constexpr double kLegendRow = 22;
constexpr const char* kGridColour = "#e4e4e4";
constexpr const char* kBaselineGrey = "#b8b8b8";

// Two side-by-side panels, generation on the left and evaluations on the right.
constexpr double kPairHeight = 240;
constexpr double kPairLeft[2] = {90, 580};
constexpr double kPairRight[2] = {440, 930};

// Small multiples: cells of this height in rows of this pitch.
constexpr double kCellHeight = 100;
constexpr double kCellPitch = 168;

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

std::string StrokeOf(const Look& look, double width) {
  std::string style = "fill=\"none\" stroke=\"" + look.colour + "\" stroke-width=\"" + Label(width) + "\"";
  if (!look.dash.empty()) style += " stroke-dasharray=\"" + look.dash + "\"";
  return style;
}

using Point = std::array<double, 2>;

void Points(std::ostream& out, const std::vector<Point>& points) {
  out << " points=\"";
  for (std::size_t i = 0; i < points.size(); ++i)
    out << (i == 0 ? "" : " ") << Num(points[i][0]) << ',' << Num(points[i][1]);
  out << '"';
}

// A plot area and what its axes span: its horizontal axis counts generations
// (each generation g fills the cell g - 0.5 .. g + 0.5) or fitness
// evaluations (generation g of a population P fills P (g + 0.5) .. P (g + 1.5),
// around the P (g + 1) evaluations done by its end).
struct Plot {
  double left, top, right, bottom;
  bool evaluations;
  double end;    // the generation axis's last generation, or the evaluation axis's end
  double share;  // share at the top

  double X(double value) const {
    const double from = evaluations ? 0.0 : -0.5;
    const double to = evaluations ? end : end + 0.5;
    return left + (value - from) / (to - from) * (right - left);
  }
  double Y(double value) const { return bottom - value / share * (bottom - top); }
  // Where generation g of a variant of population `population` begins (side -0.5) or ends (+0.5).
  double Cell(int g, double side, int population) const {
    return X(evaluations ? population * (g + 1 + side) : g + side);
  }
};

template <class Value>
std::vector<Point> Steps(const VariantSummary& v, const Plot& plot, Value value) {
  std::vector<svg::StepCell> cells;
  cells.reserve(v.curve.size());
  for (const CumulativeSuccess& point : v.curve)
    cells.push_back({plot.Cell(point.generation, -0.5, v.settings.population),
                     plot.Cell(point.through, 0.5, v.settings.population), plot.Y(value(point))});
  return svg::StepPoints(cells);
}

void Band(std::ostream& out, const VariantSummary& v, const Plot& plot, const Look& look) {
  std::vector<Point> band = Steps(v, plot, [](const CumulativeSuccess& p) { return p.probability.interval.high; });
  const std::vector<Point> low = Steps(v, plot, [](const CumulativeSuccess& p) { return p.probability.interval.low; });
  band.insert(band.end(), low.rbegin(), low.rend());
  out << "<polygon class=\"variant-band\" fill=\"" << look.colour << "\" fill-opacity=\"0.13\" stroke=\"none\"";
  Points(out, band);
  out << "/>\n";
}

void Curve(std::ostream& out, const VariantSummary& v, const Plot& plot, const std::string& style, const char* cls) {
  out << "<polyline class=\"" << cls << "\" " << style << " stroke-linejoin=\"miter\"";
  Points(out, Steps(v, plot, [](const CumulativeSuccess& p) { return p.probability.rate; }));
  out << "><title>" << Escaped(v.name) << "</title></polyline>\n";
}

// Ticks of the horizontal axis: generations at round steps with the first and
// last, or evaluations at round counts.
std::vector<std::pair<double, std::string>> XTicks(const Plot& plot, int most) {
  std::vector<std::pair<double, std::string>> ticks;
  if (!plot.evaluations) {
    std::vector<int> generations = svg::GenerationTicks(static_cast<int>(plot.end));
    if (most <= 3) generations = {0, static_cast<int>(plot.end)};
    for (const int g : generations) ticks.emplace_back(g, std::to_string(g));
  } else {
    for (const double e : svg::NiceTicks(plot.end, most)) ticks.emplace_back(e, svg::Grouped(e));
  }
  return ticks;
}

// The frame of a plot: grid, axes and tick labels; titles where asked for.
void Frame(std::ostream& out, const Plot& plot, int xTicks, int yTicks, bool yLabels, const std::string& xTitle,
           const std::string& yTitle) {
  for (int i = 0; i <= yTicks; ++i) {
    const double share = plot.share * i / yTicks;
    if (i > 0)
      Line(out, plot.left, plot.Y(share), plot.right, plot.Y(share), std::string("stroke=\"") + kGridColour + "\"");
    if (yLabels) svg::Tick(out, "y-tick", plot.left - 6, plot.Y(share) + 4, "end", Label(share * 100.0));
  }
  for (const auto& [value, label] : XTicks(plot, xTicks)) {
    const double x = plot.X(value);
    Line(out, x, plot.top, x, plot.bottom, std::string("stroke=\"") + kGridColour + "\"");
    Line(out, x, plot.bottom, x, plot.bottom + 4, "stroke=\"black\"");
    svg::Tick(out, plot.evaluations ? "x-tick evaluations" : "x-tick", x, plot.bottom + 17, "middle", label,
              " font-size=\"12\"");
  }
  Line(out, plot.left, plot.top, plot.left, plot.bottom, "stroke=\"black\"");
  Line(out, plot.left, plot.bottom, plot.right, plot.bottom, "stroke=\"black\"");
  if (!xTitle.empty()) Text(out, (plot.left + plot.right) / 2, plot.bottom + 36, "middle", xTitle);
  if (!yTitle.empty())
    Text(out, 0, 0, "middle", yTitle,
         " transform=\"translate(" + Num(plot.left - 48) + "," + Num((plot.top + plot.bottom) / 2) + ") rotate(-90)\"");
}

struct Extent {
  int lastGeneration = 0;
  double evaluations = 0;  // where the evaluation axis ends
  double share = 0;        // the top of every share axis
};

Extent ExtentOf(const VariantsSummary& summary, bool bands) {
  Extent e;
  double highest = 0;
  for (const VariantSummary& v : summary.variants) {
    e.lastGeneration = std::max(e.lastGeneration, v.settings.generations - 1);
    e.evaluations = std::max(e.evaluations, v.settings.population * (v.settings.generations + 0.5));
    for (const CumulativeSuccess& point : v.curve)
      highest = std::max(highest, bands ? point.probability.interval.high : point.probability.rate);
  }
  e.share = svg::NiceTop(highest);
  return e;
}

constexpr const char* kGenerationTitle = "Generation";
constexpr const char* kEvaluationTitle = "Fitness evaluations, population \u00d7 (generation + 1)";

// Every variant's curve on one pair of panels; the baseline drawn last, on top.
double OverlaidPair(std::ostream& out, const VariantsSummary& summary, const std::vector<Look>& looks, double top) {
  const bool bands = summary.variants.size() <= kMostBands;
  const Extent extent = ExtentOf(summary, bands);
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < summary.variants.size(); ++i)
    if (i != summary.baseline) order.push_back(i);
  order.push_back(summary.baseline);
  for (const bool evaluations : {false, true}) {
    const int side = evaluations ? 1 : 0;
    const Plot plot{kPairLeft[side],   top,         kPairRight[side],
                    top + kPairHeight, evaluations, evaluations ? extent.evaluations : extent.lastGeneration,
                    extent.share};
    out << "<g class=\"" << (evaluations ? "solved-by-evaluations" : "solved-by-generation") << "\">\n";
    Frame(out, plot, 5, 5, true, evaluations ? kEvaluationTitle : kGenerationTitle, "Runs solved (%)");
    Text(out, plot.left, top - 12, "start",
         evaluations ? "Runs solved by fitness evaluations" : std::string("Runs solved by generation, P(g)"),
         " font-weight=\"bold\"");
    if (bands)
      for (const std::size_t i : order) Band(out, summary.variants[i], plot, looks[i]);
    for (const std::size_t i : order)
      Curve(out, summary.variants[i], plot, StrokeOf(looks[i], i == summary.baseline ? 2.6 : 2.2), "variant-curve");
    out << "</g>\n";
  }
  return top + kPairHeight + 58;
}

// One small panel per variant on shared axes, its curve and band in its
// colour over the baseline's curve in grey.
double SmallMultiples(std::ostream& out, const VariantsSummary& summary, const std::vector<Look>& looks, double top,
                      bool evaluations) {
  const Extent extent = ExtentOf(summary, true);
  const std::size_t n = summary.variants.size();
  const std::size_t columns = n <= 9 ? 3 : 4;
  const double gap = 34;
  const double cellWidth = (kRight - kLeft - gap * static_cast<double>(columns - 1)) / static_cast<double>(columns);
  const std::size_t rows = (n + columns - 1) / columns;
  out << "<g class=\"" << (evaluations ? "solved-by-evaluations" : "solved-by-generation") << " small-multiples\">\n";
  Text(out, kLeft, top - 34, "start",
       std::string(evaluations ? "Runs solved by fitness evaluations" : "Runs solved by generation, P(g)") +
           ", one panel per variant, the baseline in grey",
       " font-weight=\"bold\"");
  const VariantSummary& base = summary.variants[summary.baseline];
  for (std::size_t i = 0; i < n; ++i) {
    const double left = kLeft + static_cast<double>(i % columns) * (cellWidth + gap);
    const double cellTop = top + static_cast<double>(i / columns) * kCellPitch;
    const Plot plot{left,
                    cellTop,
                    left + cellWidth,
                    cellTop + kCellHeight,
                    evaluations,
                    evaluations ? extent.evaluations : extent.lastGeneration,
                    extent.share};
    const VariantSummary& v = summary.variants[i];
    out << "<g class=\"cell\">\n";
    Frame(out, plot, 3, 2, i % columns == 0, "", "");
    Text(out, left, cellTop - 8, "start", Escaped(v.name) + (i == summary.baseline ? " (baseline)" : ""),
         " font-size=\"12\" fill=\"" + looks[i].colour + "\"");
    if (i != summary.baseline)
      Curve(out, base, plot, std::string("fill=\"none\" stroke=\"") + kBaselineGrey + "\" stroke-width=\"1.5\"",
            "baseline-curve");
    Band(out, v, plot, looks[i]);
    Curve(out, v, plot, StrokeOf(looks[i], 2.2), "variant-curve");
    out << "</g>\n";
  }
  const double bottom = top + static_cast<double>(rows - 1) * kCellPitch + kCellHeight;
  Text(out, (kLeft + kRight) / 2, bottom + 38, "middle", evaluations ? kEvaluationTitle : kGenerationTitle);
  Text(out, 0, 0, "middle", "Runs solved (%)",
       " transform=\"translate(" + Num(kLeft - 48) + "," + Num((top + bottom) / 2) + ") rotate(-90)\"");
  out << "</g>\n";
  return bottom + 50;
}

// The value of each variant on the setting's axis, and whether the axis is logarithmic.
struct SettingAxis {
  std::vector<double> positions;
  bool logarithmic = false;
};

SettingAxis SettingPositions(const VariantsSummary& summary, const std::string& setting) {
  const std::size_t n = summary.variants.size();
  SettingAxis axis;
  const Setting& named = *FindSetting(setting);
  std::vector<double> values;
  // Letters, a target, a coverage or a rate not given: the variants stand
  // evenly in their order, as no scale of values lies between them.
  const bool numeric = named.kind == SettingKind::kCount || named.kind == SettingKind::kRate;
  for (const VariantSummary& v : summary.variants) {
    const std::string text = SettingText(v.settings, named);
    if (!numeric || text.empty()) {
      values.clear();
      break;
    }
    values.push_back(std::stod(text));
  }
  if (values.empty()) {
    for (std::size_t i = 0; i < n; ++i)
      axis.positions.push_back(kLeft + (static_cast<double>(i) + 0.5) / static_cast<double>(n) * (kRight - kLeft));
    return axis;
  }
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  // Values spanning a factor of ten or more spread evenly by ratio, not crowded at one end.
  axis.logarithmic = *lo > 0 && *hi / *lo >= 10;
  const auto at = [&](double v) { return axis.logarithmic ? std::log(v) : v; };
  const double from = at(*lo), to = at(*hi);
  const double margin = (to - from) * 0.06;
  for (const double value : values)
    axis.positions.push_back(kLeft + (at(value) - from + margin) / (to - from + 2 * margin) * (kRight - kLeft));
  return axis;
}

std::string Shortened(const std::string& text, std::size_t most) {
  return text.size() <= most ? text : text.substr(0, most - 1) + "\u2026";
}

double RatesPanel(std::ostream& out, const VariantsSummary& summary, const std::vector<Look>& looks,
                  const std::string& setting, double top) {
  double highest = 0;
  for (const VariantSummary& v : summary.variants) highest = std::max(highest, v.summary.pooledInterval.high);
  const double bottom = top + kRatesHeight;
  const double shareTop = svg::NiceTop(highest);
  const auto y = [&](double share) { return bottom - share / shareTop * (bottom - top); };
  const SettingAxis axis = SettingPositions(summary, setting);
  const std::vector<double>& x = axis.positions;
  out << "<g class=\"rate-by-setting" << (axis.logarithmic ? " logarithmic" : "") << "\">\n";
  for (int i = 0; i <= 5; ++i) {
    const double share = shareTop * i / 5.0;
    if (i > 0) Line(out, kLeft, y(share), kRight, y(share), std::string("stroke=\"") + kGridColour + "\"");
    svg::Tick(out, "y-tick", kLeft - 8, y(share) + 4, "end", Label(share * 100.0));
  }
  Line(out, kLeft, top, kLeft, bottom, "stroke=\"black\"");
  Line(out, kLeft, bottom, kRight, bottom, "stroke=\"black\"");
  Text(out, 0, 0, "middle", "Success rate (%)",
       " transform=\"translate(" + Num(kLeft - 48) + "," + Num((top + bottom) / 2) + ") rotate(-90)\"");
  Text(out, kLeft, top - 12, "start", "Success rate by " + setting + ", with its 95% Wilson interval",
       " font-weight=\"bold\"");
  Text(out, (kLeft + kRight) / 2, bottom + 38, "middle", setting + (axis.logarithmic ? " (logarithmic scale)" : ""));

  // Ticks at every variant's value; a label that would run into the previous one is left out.
  double lastLabel = -1e9;
  for (std::size_t i = 0; i < x.size(); ++i) {
    Line(out, x[i], bottom, x[i], bottom + 5, "stroke=\"black\"");
    const std::string label = Escaped(Shortened(SettingText(summary.variants[i].settings, *FindSetting(setting)), 14));
    const double half = 3.6 * static_cast<double>(label.size()) + 4;
    if (x[i] - half < lastLabel) continue;
    svg::Tick(out, "x-tick", x[i], bottom + 20, "middle", label, setting == "functions" ? " font-size=\"11\"" : "");
    lastLabel = x[i] + half;
  }

  const double base = summary.variants[summary.baseline].summary.pooledRate;
  Line(out, kLeft, y(base), kRight, y(base), "stroke=\"#777\" stroke-dasharray=\"4 4\"");
  // Named beside the panel, where no point can hide it.
  Text(out, kRight + 4, y(base) + 4, "start", "baseline", " font-size=\"11\" fill=\"#555\"");

  std::vector<Point> line;
  for (std::size_t i = 0; i < x.size(); ++i) line.push_back({x[i], y(summary.variants[i].summary.pooledRate)});
  out << "<polyline class=\"rate-line\" fill=\"none\" stroke=\"#bbbbbb\" stroke-width=\"1.2\"";
  Points(out, line);
  out << "/>\n";
  for (std::size_t i = 0; i < x.size(); ++i) {
    const Summary& s = summary.variants[i].summary;
    const std::string& colour = looks[i].colour;
    const std::string stroke = "stroke=\"" + colour + "\" stroke-width=\"1.8\"";
    out << "<g class=\"rate-interval\">\n";
    Line(out, x[i], y(s.pooledInterval.low), x[i], y(s.pooledInterval.high), stroke);
    for (const double share : {s.pooledInterval.low, s.pooledInterval.high})
      Line(out, x[i] - 6, y(share), x[i] + 6, y(share), stroke);
    out << "</g>\n";
    // A variant whose curve is dashed gets a hollow point: the colours repeat.
    const bool hollow = !looks[i].dash.empty();
    out << "<circle class=\"rate\" cx=\"" << Num(x[i]) << "\" cy=\"" << Num(y(s.pooledRate)) << "\" r=\"4.5\" fill=\""
        << (hollow ? std::string("white") : colour) << "\" stroke=\"" << colour << "\" stroke-width=\"1.8\"><title>"
        << Escaped(summary.variants[i].name) << "</title></circle>\n";
  }
  out << "</g>\n";
  return bottom + 60;
}

// Entries in up to three columns, each a sample of the curve and the name.
double Legend(std::ostream& out, const VariantsSummary& summary, const std::vector<Look>& looks, double top) {
  std::size_t longest = 0;
  for (const VariantSummary& v : summary.variants) longest = std::max(longest, v.name.size() + 11);
  const double entry = 52 + 7.2 * static_cast<double>(longest);
  const auto columns = static_cast<std::size_t>(std::clamp(std::floor((kRight - kLeft) / entry), 1.0, 3.0));
  const double width = (kRight - kLeft) / static_cast<double>(columns);
  const std::size_t rows = (summary.variants.size() + columns - 1) / columns;
  out << "<g class=\"legend\">\n";
  for (std::size_t i = 0; i < summary.variants.size(); ++i) {
    // Down the columns, so that the order reads as in the tables.
    const double x = kLeft + static_cast<double>(i / rows) * width;
    const double y = top + static_cast<double>(i % rows) * kLegendRow;
    Line(out, x, y - 4, x + 36, y - 4, StrokeOf(looks[i], 2.5));
    const std::string name = Escaped(summary.variants[i].name) + (i == summary.baseline ? " (baseline)" : "");
    Text(out, x + 44, y, "start", name);
  }
  out << "</g>\n";
  return top + static_cast<double>(rows) * kLegendRow;
}

}  // namespace

void WriteVariantsSvg(const VariantsSummary& summary, std::uint64_t executions, std::ostream& out) {
  const std::vector<Look> looks = VariantLooks(summary);
  std::ostringstream body;
  double y = kFirstTop;
  if (summary.variants.size() <= kMostOverlaid) {
    y = OverlaidPair(body, summary, looks, y);
  } else {
    y = SmallMultiples(body, summary, looks, y + 20, false);
    y = SmallMultiples(body, summary, looks, y + 50, true);
  }
  if (summary.varied) y = RatesPanel(body, summary, looks, *summary.varied, y + 40);
  const double height = Legend(body, summary, looks, y + 16) + 16;

  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << kWidth << "\" height=\"" << Num(height)
      << "\" viewBox=\"0 0 " << kWidth << ' ' << Num(height)
      << "\" class=\"variants\" font-family=\"sans-serif\" font-size=\"13\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  Text(out, kWidth / 2, 28, "middle", "Runs solved by generation and by fitness evaluations, by variant",
       " font-size=\"18\"");
  Text(out, kWidth / 2, 50, "middle",
       svg::Count(executions, "execution", "executions") + " of " +
           svg::Count(summary.variants.size(), "variant", "variants") + "; the baseline is " +
           Escaped(summary.variants[summary.baseline].name),
       " fill=\"#555\"");
  out << body.str();
  out << "</svg>\n";
}

}  // namespace gep::lab
