#include "lab/rendering/summary_chart.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "lab/rendering/svg_chart.hpp"

namespace gep::lab {
namespace {

using svg::Label;
using svg::Line;
using svg::Num;
using svg::Text;

constexpr double kWidth = 960;
constexpr double kLeft = 90, kRight = 900;
constexpr double kCurvesTop = 80, kCurvesBottom = 380;
constexpr double kRatesTop = 460, kRatesBottom = 680;
constexpr double kLegendRow = 22;
constexpr const char* kGridColour = "#e4e4e4";

// Colour-blind-safe hues (yellow, too faint on white, is left out), then the
// dash pattern: 8 x 3 variants differ in one or the other.
constexpr std::array<const char*, 8> kColours = {"#000000", "#e69f00", "#56b4e9", "#009e73",
                                                 "#0072b2", "#d55e00", "#cc79a7", "#999999"};
constexpr std::array<const char*, 3> kDashes = {"", "9 4", "2 3"};

struct Look {
  const char* colour;
  const char* dash;
};

Look LookOf(std::size_t variant) {
  return {kColours[variant % kColours.size()], kDashes[(variant / kColours.size()) % kDashes.size()]};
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

std::string StrokeOf(const Look& look, double width) {
  std::string style = std::string("fill=\"none\" stroke=\"") + look.colour + "\" stroke-width=\"" + Label(width) + "\"";
  if (*look.dash != '\0') style += std::string(" stroke-dasharray=\"") + look.dash + "\"";
  return style;
}

using Point = std::array<double, 2>;

void Points(std::ostream& out, const std::vector<Point>& points) {
  out << " points=\"";
  for (std::size_t i = 0; i < points.size(); ++i)
    out << (i == 0 ? "" : " ") << Num(points[i][0]) << ',' << Num(points[i][1]);
  out << '"';
}

// Generation g fills the cell g - 0.5 .. g + 0.5, as in the single chart.
struct GenerationScale {
  int last;
  double operator()(double g) const { return kLeft + (g + 0.5) / (last + 1.0) * (kRight - kLeft); }
};

struct ShareScale {
  double top, bottom, share;  // share at the top
  double operator()(double value) const { return bottom - value / share * (bottom - top); }
};

void ShareAxis(std::ostream& out, const ShareScale& y, const std::string& title) {
  for (int i = 0; i <= 5; ++i) {
    const double share = y.share * i / 5.0;
    if (i > 0) Line(out, kLeft, y(share), kRight, y(share), std::string("stroke=\"") + kGridColour + "\"");
    Text(out, kLeft - 8, y(share) + 4, "end", Label(share * 100.0));
  }
  Line(out, kLeft, y.top, kLeft, y.bottom, "stroke=\"black\"");
  Line(out, kLeft, y.bottom, kRight, y.bottom, "stroke=\"black\"");
  Text(out, 0, 0, "middle", title,
       " transform=\"translate(" + Num(kLeft - 55) + "," + Num((y.top + y.bottom) / 2) + ") rotate(-90)\"");
}

template <class Value>
std::vector<Point> Steps(const std::vector<CumulativeSuccess>& curve, const GenerationScale& x, Value y) {
  std::vector<Point> points;
  for (const CumulativeSuccess& point : curve) {
    points.push_back({x(point.generation - 0.5), y(point)});
    points.push_back({x(point.generation + 0.5), y(point)});
  }
  return points;
}

void CurvesPanel(std::ostream& out, const VariantsSummary& summary) {
  int last = 0;
  double highest = 0;
  const bool bands = summary.variants.size() <= kMostBands;
  for (const VariantSummary& v : summary.variants) {
    last = std::max(last, v.settings.generations - 1);
    for (const CumulativeSuccess& point : v.curve)
      highest = std::max(highest, bands ? point.probability.interval.high : point.probability.rate);
  }
  const GenerationScale x{last};
  const ShareScale y{kCurvesTop, kCurvesBottom, svg::NiceTop(highest)};
  for (const int g : svg::GenerationTicks(last)) {
    Line(out, x(g), kCurvesTop, x(g), kCurvesBottom, std::string("stroke=\"") + kGridColour + "\"");
    Line(out, x(g), kCurvesBottom, x(g), kCurvesBottom + 5, "stroke=\"black\"");
    Text(out, x(g), kCurvesBottom + 20, "middle", std::to_string(g));
  }
  ShareAxis(out, y, "Runs solved (%)");
  Text(out, (kLeft + kRight) / 2, kCurvesBottom + 40, "middle", "Generation");
  Text(out, kLeft, kCurvesTop - 10, "start",
       std::string("Runs solved by each generation, P(g)") + (bands ? ", with its 95% Wilson band" : ""),
       " font-weight=\"bold\"");

  if (bands)
    for (std::size_t i = 0; i < summary.variants.size(); ++i) {
      const VariantSummary& v = summary.variants[i];
      std::vector<Point> band = Steps(v.curve, x, [&](const CumulativeSuccess& p) { return y(p.probability.interval.high); });
      const std::vector<Point> low = Steps(v.curve, x, [&](const CumulativeSuccess& p) { return y(p.probability.interval.low); });
      band.insert(band.end(), low.rbegin(), low.rend());
      out << "<polygon class=\"variant-band\" fill=\"" << LookOf(i).colour << "\" fill-opacity=\"0.13\" stroke=\"none\"";
      Points(out, band);
      out << "/>\n";
    }
  for (std::size_t i = 0; i < summary.variants.size(); ++i) {
    const VariantSummary& v = summary.variants[i];
    out << "<polyline class=\"variant-curve\" " << StrokeOf(LookOf(i), 2.2) << " stroke-linejoin=\"miter\"";
    Points(out, Steps(v.curve, x, [&](const CumulativeSuccess& p) { return y(p.probability.rate); }));
    out << "><title>" << Escaped(v.name) << "</title></polyline>\n";
  }
}

// The x position of each variant: its value of the setting on a linear scale,
// or, for the function letters, evenly spaced in the order of the variants.
std::vector<double> SettingPositions(const VariantsSummary& summary, const std::string& setting) {
  const std::size_t n = summary.variants.size();
  std::vector<double> positions;
  if (setting == "functions") {
    for (std::size_t i = 0; i < n; ++i) positions.push_back(kLeft + (i + 0.5) / static_cast<double>(n) * (kRight - kLeft));
    return positions;
  }
  std::vector<double> values;
  for (const VariantSummary& v : summary.variants) values.push_back(std::stod(SettingText(v.settings, *FindSetting(setting))));
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  const double margin = (*hi - *lo) * 0.06;
  for (const double value : values)
    positions.push_back(kLeft + (value - *lo + margin) / (*hi - *lo + 2 * margin) * (kRight - kLeft));
  return positions;
}

std::string Shortened(const std::string& text, std::size_t most) {
  return text.size() <= most ? text : text.substr(0, most - 1) + "\u2026";
}

void RatesPanel(std::ostream& out, const VariantsSummary& summary, const std::string& setting) {
  double highest = 0;
  for (const VariantSummary& v : summary.variants) highest = std::max(highest, v.summary.pooledInterval.high);
  const ShareScale y{kRatesTop, kRatesBottom, svg::NiceTop(highest)};
  const std::vector<double> x = SettingPositions(summary, setting);
  ShareAxis(out, y, "Success rate (%)");
  Text(out, kLeft, kRatesTop - 10, "start", "Success rate by " + setting + ", with its 95% Wilson interval",
       " font-weight=\"bold\"");
  Text(out, (kLeft + kRight) / 2, kRatesBottom + 40, "middle", setting);

  // Ticks at every variant's value; a label that would run into the previous one is left out.
  double lastLabel = -1e9;
  for (std::size_t i = 0; i < x.size(); ++i) {
    Line(out, x[i], kRatesBottom, x[i], kRatesBottom + 5, "stroke=\"black\"");
    const std::string label = Escaped(Shortened(SettingText(summary.variants[i].settings, *FindSetting(setting)), 14));
    const double half = 3.6 * static_cast<double>(label.size()) + 4;
    if (x[i] - half < lastLabel) continue;
    Text(out, x[i], kRatesBottom + 20, "middle", label, setting == "functions" ? " font-size=\"11\"" : "");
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
    const char* colour = LookOf(i).colour;
    const std::string stroke = std::string("stroke=\"") + colour + "\" stroke-width=\"1.8\"";
    out << "<g class=\"rate-interval\">\n";
    Line(out, x[i], y(s.pooledInterval.low), x[i], y(s.pooledInterval.high), stroke);
    for (const double share : {s.pooledInterval.low, s.pooledInterval.high})
      Line(out, x[i] - 6, y(share), x[i] + 6, y(share), stroke);
    out << "</g>\n";
    // A variant whose curve is dashed gets a hollow point: the colours repeat after eight.
    const bool hollow = *LookOf(i).dash != '\0';
    out << "<circle class=\"rate\" cx=\"" << Num(x[i]) << "\" cy=\"" << Num(y(s.pooledRate)) << "\" r=\"4.5\" fill=\""
        << (hollow ? "white" : colour) << "\" stroke=\"" << colour << "\" stroke-width=\"1.8\"><title>" << Escaped(summary.variants[i].name) << "</title></circle>\n";
  }
}

// Entries in up to three columns, each a sample of the curve and the name.
double Legend(std::ostream& out, const VariantsSummary& summary, double top) {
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
    Line(out, x, y - 4, x + 36, y - 4, StrokeOf(LookOf(i), 2.5));
    const std::string name = Escaped(summary.variants[i].name) + (i == summary.baseline ? " (baseline)" : "");
    Text(out, x + 44, y, "start", name);
  }
  out << "</g>\n";
  return top + static_cast<double>(rows) * kLegendRow;
}

}  // namespace

void WriteVariantsSvg(const VariantsSummary& summary, std::uint64_t executions, std::ostream& out) {
  const bool rates = summary.varied.has_value();
  const double legendTop = (rates ? kRatesBottom : kCurvesBottom) + 78;
  std::ostringstream legend;
  const double height = Legend(legend, summary, legendTop) + 16;

  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << kWidth << "\" height=\""
      << Num(height) << "\" viewBox=\"0 0 " << kWidth << ' ' << Num(height)
      << "\" font-family=\"sans-serif\" font-size=\"13\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  Text(out, kWidth / 2, 28, "middle", "Runs solved per generation, by variant", " font-size=\"18\"");
  Text(out, kWidth / 2, 50, "middle",
       svg::Count(executions, "execution", "executions") + " of " +
           svg::Count(summary.variants.size(), "variant", "variants") + "; the baseline is " +
           Escaped(summary.variants[summary.baseline].name),
       " fill=\"#555\"");
  CurvesPanel(out, summary);
  if (rates) RatesPanel(out, summary, *summary.varied);
  out << legend.str();
  out << "</svg>\n";
}

}  // namespace gep::lab
