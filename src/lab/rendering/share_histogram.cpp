#include "lab/rendering/share_histogram.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "lab/analysis/density_figures.hpp"
#include "lab/common/fixed_text.hpp"
#include "lab/rendering/svg_chart.hpp"
#include "lab/rendering/text_width.hpp"
#include "lab/rendering/variant_looks.hpp"

namespace gep::lab {
namespace {

using svg::Escaped;
using svg::Line;
using svg::Num;
using svg::Text;

constexpr double kWidth = 960;
constexpr double kLeft = 90, kRight = 900;
constexpr double kTitleRows = 84;     // title and subtitle
constexpr double kLabelRow = 16;      // one published figure's label
constexpr double kPanelHeight = 110;  // the bars' area
constexpr double kPanelTitle = 24;    // the variant's name above its bars
constexpr double kPanelAxis = 30;     // the share ticks below them
constexpr double kLabelSize = 12;
constexpr const char* kGridColour = "#e4e4e4";
constexpr const char* kPublishedColour = "#444444";

// Bin edges as whole numbers of bins, so that 0.42 falls in the bin it starts.
int Steps(double share) { return static_cast<int>(std::floor(share / kShareBin + 1e-9)); }

}  // namespace

int ShareBins::BinOf(double share) const {
  return std::clamp(Steps(share) - static_cast<int>(std::lround(low / kShareBin)), 0, bins - 1);
}

ShareBins BinsOf(const VariantsSummary& summary) {
  int first = Steps(0.40), last = Steps(0.90);
  for (const VariantSummary& v : summary.variants) {
    if (!v.density || v.density->shares.empty()) continue;
    first = std::min(first, Steps(v.density->shares.front().value));
    last = std::max(last, Steps(v.density->shares.back().value) + 1);
  }
  last = std::min(last, Steps(1.0));
  return {first * kShareBin, std::max(1, last - first)};
}

void WriteShareHistogramSvg(const VariantsSummary& summary, std::ostream& out) {
  const std::vector<Look> looks = VariantLooks(summary);
  const ShareBins bins = BinsOf(summary);
  const double high = bins.low + bins.bins * kShareBin;
  const auto x = [&](double share) { return kLeft + (share - bins.low) / (high - bins.low) * (kRight - kLeft); };

  std::vector<std::size_t> drawn;
  std::vector<std::vector<std::uint64_t>> counts;
  std::uint64_t most = 1;
  for (std::size_t i = 0; i < summary.variants.size(); ++i) {
    const VariantSummary& v = summary.variants[i];
    if (!v.density) continue;
    drawn.push_back(i);
    std::vector<std::uint64_t>& c = counts.emplace_back(static_cast<std::size_t>(bins.bins), 0);
    for (const ValueCount& share : v.density->shares)
      c[static_cast<std::size_t>(bins.BinOf(share.value))] += share.count;
    most = std::max(most, *std::max_element(c.begin(), c.end()));
  }
  const std::vector<double> ticks = svg::NiceTicks(static_cast<double>(most), 4);
  const double top = std::max(ticks.back(), static_cast<double>(most));

  const double panelsTop = kTitleRows + kLabelRow * static_cast<double>(kPublishedShares.size()) + 8;
  const double panelSpan = kPanelTitle + kPanelHeight + kPanelAxis;
  const double bottom = panelsTop + panelSpan * static_cast<double>(drawn.size());
  const double height = bottom + 36;

  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << kWidth << "\" height=\"" << Num(height)
      << "\" viewBox=\"0 0 " << kWidth << ' ' << Num(height)
      << "\" class=\"share-histogram\" font-family=\"sans-serif\" font-size=\"13\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  Text(out, kWidth / 2, 28, "middle", "The runs' best rules: share of test rows classified, by variant",
       " font-size=\"18\"");
  Text(out, kWidth / 2, 50, "middle",
       "Runs per bin of " + svg::Label(kShareBin * 100) + " points of share; a black tick marks each variant's median",
       " fill=\"#555\"");
  Text(out, kWidth / 2, 68, "middle",
       "Dashed: published figures, " + std::string(kPublishedConditions) + ", not of this study", " fill=\"#555\"");

  // One label a row, left of its line, the highest share on top: every line
  // from a row above passes right of the labels below it.
  std::vector<PublishedShare> published(kPublishedShares.begin(), kPublishedShares.end());
  std::sort(published.begin(), published.end(),
            [](const PublishedShare& a, const PublishedShare& b) { return a.share > b.share; });
  for (std::size_t p = 0; p < published.size(); ++p) {
    const double at = x(published[p].share);
    const double row = kTitleRows + kLabelRow * static_cast<double>(p + 1);
    const std::string label = std::string(published[p].label) + " " + Percent(published[p].share, 1);
    out << "<g class=\"published\"><title>" << Escaped(label) << ", published ("
        << Escaped(std::string(kPublishedConditions)) << "), not of this study</title>\n";
    Text(out, at - 4, row - 4, "end", Escaped(label),
         " font-size=\"" + svg::Label(kLabelSize) + "\" fill=\"" + kPublishedColour + "\"");
    Line(out, at, row - 12, at, bottom - kPanelAxis,
         std::string("stroke=\"") + kPublishedColour + "\" stroke-width=\"1.2\" stroke-dasharray=\"5 4\"");
    out << "</g>\n";
  }

  for (std::size_t k = 0; k < drawn.size(); ++k) {
    const VariantSummary& v = summary.variants[drawn[k]];
    const Look& look = looks[drawn[k]];
    const double panelTop = panelsTop + panelSpan * static_cast<double>(k) + kPanelTitle;
    const double panelBottom = panelTop + kPanelHeight;
    const auto y = [&](double runs) { return panelBottom - runs / top * kPanelHeight; };
    out << "<g class=\"cell\">\n";
    const std::vector<std::string> title = WrappedLines(v.name, kRight - kLeft, 13, 1);
    out << "<text class=\"panel-title\" x=\"" << Num(kLeft) << "\" y=\"" << Num(panelTop - 8) << "\" fill=\""
        << look.colour << "\"><title>" << Escaped(v.name) << "</title>" << Escaped(title.front()) << "</text>\n";
    for (const double t : ticks) {
      if (t > 0) Line(out, kLeft, y(t), kRight, y(t), std::string("stroke=\"") + kGridColour + "\"");
      svg::Tick(out, "y-tick", kLeft - 6, y(t) + 4, "end", svg::Grouped(t), " font-size=\"12\"");
    }
    for (int b = 0; b < bins.bins; ++b) {
      const std::uint64_t runs = counts[k][static_cast<std::size_t>(b)];
      if (runs == 0) continue;
      const double from = bins.low + b * kShareBin;
      out << "<rect class=\"bin\" x=\"" << Num(x(from)) << "\" y=\"" << Num(y(static_cast<double>(runs)))
          << "\" width=\"" << Num(x(from + kShareBin) - x(from)) << "\" height=\""
          << Num(panelBottom - y(static_cast<double>(runs))) << "\" fill=\"" << look.colour
          << "\" fill-opacity=\"0.85\" stroke=\"white\" stroke-width=\"0.8\"><title>" << Percent(from, 0) << " to "
          << Percent(from + kShareBin, 0) << ": " << svg::Count(runs, "run", "runs") << "</title></rect>\n";
    }
    const double median = x(v.density->figures.median);
    out << "<g class=\"median\"><title>median " << Percent(v.density->figures.median, 2) << "</title>\n";
    Line(out, median, panelBottom + 1, median, panelBottom + 9, "stroke=\"black\" stroke-width=\"2.5\"");
    out << "</g>\n";
    Line(out, kLeft, panelTop, kLeft, panelBottom, "stroke=\"black\"");
    Line(out, kLeft, panelBottom, kRight, panelBottom, "stroke=\"black\"");
    for (int step = static_cast<int>(std::ceil(bins.low * 10 - 1e-9)); step <= static_cast<int>(high * 10 + 1e-9);
         ++step) {
      const double at = x(step / 10.0);
      Line(out, at, panelBottom, at, panelBottom + 4, "stroke=\"black\"");
      svg::Tick(out, "x-tick", at, panelBottom + 22, "middle", std::to_string(step * 10) + "%", " font-size=\"12\"");
    }
    out << "</g>\n";
  }
  Text(out, (kLeft + kRight) / 2, bottom + 14, "middle", "Share of the test rows the run's best rule classifies");
  Text(out, 0, 0, "middle", "Runs", " transform=\"translate(24," + Num((panelsTop + bottom) / 2) + ") rotate(-90)\"");
  out << "</svg>\n";
}

}  // namespace gep::lab
