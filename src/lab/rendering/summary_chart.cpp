#include "lab/rendering/summary_chart.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "lab/common/fixed_text.hpp"
#include "lab/rendering/panel_grid.hpp"
#include "lab/rendering/study_groups.hpp"
#include "lab/rendering/svg_chart.hpp"
#include "lab/rendering/text_width.hpp"
#include "lab/rendering/variant_looks.hpp"

namespace gep::lab {
namespace {

using svg::Escaped;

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

// Small multiples: cells of this height.
constexpr double kCellHeight = 100;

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

// The curve, and the look's markers on it when it has any.
void Curve(std::ostream& out, const VariantSummary& v, const Plot& plot, const std::string& style, const char* cls,
           const Look* look = nullptr, double phase = 0) {
  const std::vector<Point> points = Steps(v, plot, [](const CumulativeSuccess& p) { return p.probability.rate; });
  out << "<polyline class=\"" << cls << "\" " << style << " stroke-linejoin=\"miter\"";
  Points(out, points);
  out << "><title>" << Escaped(v.name) << "</title></polyline>\n";
  if (look) out << MarkersAlong(points, *look, phase);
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
      highest = std::max({highest, point.probability.rate, bands ? point.probability.interval.high : 0.0});
  }
  // Room for the outside figures' marks too.
  for (const ReferenceFigure& r : summary.references) {
    e.evaluations = std::max(e.evaluations, static_cast<double>(r.population) * (r.generations + 0.5));
    highest = std::max(highest, r.rate);
  }
  e.share = svg::NiceTop(highest);
  return e;
}

constexpr const char* kGenerationTitle = "Generation";
constexpr const char* kEvaluationTitle = "Fitness evaluations, population \u00d7 (generation + 1)";

// "R1", "R2": how the marks and the legend name the outside figures.
std::string ReferenceTag(std::size_t reference) {
  std::string tag = "R";
  return tag += std::to_string(reference + 1);
}

void Diamond(std::ostream& out, double x, double y, double half) {
  out << "<polygon class=\"reference-mark\" points=\"" << Num(x) << ',' << Num(y - half) << ' ' << Num(x + half) << ','
      << Num(y) << ' ' << Num(x) << ',' << Num(y + half) << ' ' << Num(x - half) << ',' << Num(y)
      << "\" fill=\"white\" stroke=\"#333\" stroke-width=\"1.6\"/>\n";
}

// The group's outside figures as hollow diamonds at their budget and rate,
// each tagged; a tag that would run into another moves down a line.
void ReferenceMarks(std::ostream& out, const VariantsSummary& summary, const std::vector<std::size_t>& references,
                    const Plot& plot) {
  std::vector<Box> placed;
  for (const std::size_t r : references) {
    const ReferenceFigure& figure = summary.references[r];
    const double x = plot.X(static_cast<double>(figure.population) * figure.generations);
    const double y = plot.Y(figure.rate);
    out << "<g class=\"reference\"><title>" << Escaped(figure.label) << " (not of this study)</title>\n";
    Diamond(out, x, y, 5.5);
    const std::string tag = ReferenceTag(r);
    const double width = TextWidth(tag, 12);
    const bool right = x + 8 + width <= plot.right;
    Box box{right ? x + 8 : x - 8 - width, std::max(plot.top, y - 12), 0, 0};
    box.right = box.left + width;
    box.bottom = box.top + 12;
    for (int tries = 0;
         tries < 8 && std::any_of(placed.begin(), placed.end(), [&](const Box& b) { return Overlap(b, box); });
         ++tries) {
      box.top += 12;
      box.bottom += 12;
    }
    placed.push_back(box);
    Text(out, right ? box.left : box.right, box.bottom - 2, right ? "start" : "end", tag,
         " class=\"reference-tag\" font-size=\"12\" font-style=\"italic\" fill=\"#333\"");
    out << "</g>\n";
  }
}

// A group's variants on one pair of panels; its baseline drawn last, on top.
double OverlaidPair(std::ostream& out, const VariantsSummary& summary, const VariantGroup& group,
                    const std::vector<Look>& looks, const Extent& extent, double top) {
  const std::string heading = GroupHeading(summary, group);
  if (!heading.empty()) {
    Text(out, kLeft, top - 16, "start", Escaped(heading), " class=\"group-heading\" font-weight=\"bold\"");
    top += 26;
  }
  const bool bands = group.variants.size() <= kMostBands;
  std::vector<std::size_t> order;
  for (const std::size_t i : group.variants)
    if (i != group.baseline) order.push_back(i);
  order.push_back(group.baseline);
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
    for (std::size_t k = 0; k < order.size(); ++k) {
      const std::size_t i = order[k];
      Curve(out, summary.variants[i], plot, StrokeOf(looks[i], i == group.baseline ? 2.6 : 2.2), "variant-curve",
            &looks[i], static_cast<double>(k) / static_cast<double>(order.size()));
    }
    if (evaluations) ReferenceMarks(out, summary, group.references, plot);
    out << "</g>\n";
  }
  return top + kPairHeight + 58 + (heading.empty() ? 0 : 40);
}

// One small panel per variant on shared axes, its curve and band in its
// colour over its group's baseline's curve in grey, each group under its heading.
double SmallMultiples(std::ostream& out, const VariantsSummary& summary, const std::vector<Look>& looks,
                      const Extent& extent, double top, bool evaluations) {
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < summary.variants.size(); ++i) titles.push_back(PanelTitle(summary, i));
  const std::vector<GridGroup> groups = GridGroupsOf(summary);
  GridFrame frame;
  frame.left = kLeft;
  frame.right = kRight;
  frame.top = top;
  frame.panelHeight = kCellHeight;
  const PanelGrid grid = LayOutPanels(groups, titles, frame);
  out << "<g class=\"" << (evaluations ? "solved-by-evaluations" : "solved-by-generation") << " small-multiples\">\n";
  Text(out, kLeft, top - 26, "start",
       std::string(evaluations ? "Runs solved by fitness evaluations" : "Runs solved by generation, P(g)") +
           ", one panel per variant, its group's baseline in grey",
       " font-weight=\"bold\"");
  for (const GridHeading& heading : grid.headings)
    Text(out, heading.x, heading.baseline, "start", Escaped(heading.text),
         " class=\"group-heading\" font-size=\"" + Label(kGroupHeadingSize) + "\" font-weight=\"bold\"");
  const std::vector<VariantGroup> all = GroupsOf(summary);
  for (const GridPanel& panel : grid.panels) {
    const Plot plot{panel.plot.left,   panel.plot.top, panel.plot.right,
                    panel.plot.bottom, evaluations,    evaluations ? extent.evaluations : extent.lastGeneration,
                    extent.share};
    const std::size_t i = panel.item;
    const VariantSummary& v = summary.variants[i];
    const std::size_t base = BaselineOf(summary, i);
    out << "<g class=\"cell\">\n";
    Frame(out, plot, 3, 2, panel.plot.left == kLeft, "", "");
    out << "<g class=\"panel-title\"><title>" << Escaped(titles[i]) << "</title>\n";
    for (std::size_t line = 0; line < panel.title.size(); ++line)
      Text(out, panel.titleBox.left, panel.titleBaseline + static_cast<double>(line) * grid.lineHeight, "start",
           Escaped(panel.title[line]),
           " font-size=\"" + Label(frame.titleSize) + "\" fill=\"" + looks[i].colour + "\"");
    out << "</g>\n";
    if (i != base)
      Curve(out, summary.variants[base], plot,
            std::string("fill=\"none\" stroke=\"") + kBaselineGrey + "\" stroke-width=\"1.5\"", "baseline-curve");
    Band(out, v, plot, looks[i]);
    Curve(out, v, plot, StrokeOf(looks[i], 2.2), "variant-curve", &looks[i]);
    if (evaluations && v.group < all.size()) ReferenceMarks(out, summary, all[v.group].references, plot);
    out << "</g>\n";
  }
  const double bottom = grid.bottom;
  Text(out, (kLeft + kRight) / 2, bottom + 8, "middle", evaluations ? kEvaluationTitle : kGenerationTitle);
  Text(out, 0, 0, "middle", "Runs solved (%)",
       " transform=\"translate(" + Num(kLeft - 48) + "," + Num((top + bottom) / 2) + ") rotate(-90)\"");
  out << "</g>\n";
  return bottom + 24;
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

  // With groups, each has its baseline: no one line stands for them all.
  if (GroupsOf(summary).size() == 1) {
    const double base = summary.variants[summary.baseline].summary.pooledRate;
    Line(out, kLeft, y(base), kRight, y(base), "stroke=\"#777\" stroke-dasharray=\"4 4\"");
    // Named beside the panel, where no point can hide it.
    Text(out, kRight + 4, y(base) + 4, "start", "baseline", " font-size=\"11\" fill=\"#555\"");
  }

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
    // A variant whose colour comes back is told apart by its marker.
    out << "<g class=\"rate\"><title>" << Escaped(summary.variants[i].name) << "</title>"
        << MarkerSvg(looks[i].marker == Marker::kNone ? Marker::kCircle : looks[i].marker, x[i], y(s.pooledRate), 10,
                     colour)
        << "</g>\n";
  }
  out << "</g>\n";
  return bottom + 60;
}

// Entries in up to three columns, each a sample of the curve, with its
// marker, and the full name; then the outside figures' tags.
double Legend(std::ostream& out, const VariantsSummary& summary, const std::vector<Look>& looks, double top) {
  double widest = 0;
  for (std::size_t i = 0; i < summary.variants.size(); ++i)
    widest = std::max(widest, TextWidth(PanelTitle(summary, i), 13));
  const double entry = 60 + widest;
  const auto columns = static_cast<std::size_t>(std::clamp(std::floor((kRight - kLeft) / entry), 1.0, 3.0));
  const double width = (kRight - kLeft) / static_cast<double>(columns);
  const std::size_t rows = (summary.variants.size() + columns - 1) / columns;
  out << "<g class=\"legend\">\n";
  for (std::size_t i = 0; i < summary.variants.size(); ++i) {
    // Down the columns, so that the order reads as in the tables.
    const double x = kLeft + static_cast<double>(i / rows) * width;
    const double y = top + static_cast<double>(i % rows) * kLegendRow;
    out << "<g class=\"legend-entry\">";
    Line(out, x, y - 4, x + 36, y - 4, StrokeOf(looks[i], 2.5));
    out << MarkerSvg(looks[i].marker, x + 18, y - 4, 8, looks[i].colour);
    Text(out, x + 44, y, "start", Escaped(PanelTitle(summary, i)));
    out << "</g>\n";
  }
  double bottom = top + static_cast<double>(rows) * kLegendRow;
  for (std::size_t r = 0; r < summary.references.size(); ++r) {
    const ReferenceFigure& figure = summary.references[r];
    out << "<g class=\"legend-entry reference\">";
    Diamond(out, kLeft + 18, bottom - 4, 5.5);
    Text(out, kLeft + 44, bottom, "start",
         ReferenceTag(r) + ": " + Escaped(figure.label) + ", population " + std::to_string(figure.population) +
             " \u00d7 " + std::to_string(figure.generations) + " generations, " + Fixed(figure.rate * 100.0, 1) +
             "% (outside figure, not of this study)",
         " font-style=\"italic\"");
    out << "</g>\n";
    bottom += kLegendRow;
  }
  out << "</g>\n";
  return bottom;
}

}  // namespace

void WriteVariantsSvg(const VariantsSummary& summary, std::uint64_t executions, std::ostream& out) {
  const std::vector<Look> looks = VariantLooks(summary);
  std::ostringstream body;
  double y = kFirstTop;
  const std::vector<VariantGroup> groups = GroupsOf(summary);
  const bool overlaid = std::all_of(groups.begin(), groups.end(),
                                    [](const VariantGroup& g) { return g.variants.size() <= kMostOverlaid; });
  // Bands only where every panel can hold them.
  const bool bands = overlaid && std::all_of(groups.begin(), groups.end(),
                                             [](const VariantGroup& g) { return g.variants.size() <= kMostBands; });
  const Extent extent = ExtentOf(summary, !overlaid || bands);
  if (overlaid) {
    for (const VariantGroup& group : groups) y = OverlaidPair(body, summary, group, looks, extent, y);
  } else {
    y = SmallMultiples(body, summary, looks, extent, y + 20, false);
    y = SmallMultiples(body, summary, looks, extent, y + 60, true);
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
           svg::Count(summary.variants.size(), "variant", "variants") +
           (GroupsOf(summary).size() > 1 ? "; each group against its own baseline"
                                         : "; the baseline is " + Escaped(summary.variants[summary.baseline].name)),
       " fill=\"#555\"");
  out << body.str();
  out << "</svg>\n";
}

}  // namespace gep::lab
