#include "lab/rendering/share_histogram.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "lab/well_formed_xml.hpp"

namespace gep::lab {
namespace {

using test_xml::CheckWellFormed;

VariantSummary DensityVariant(const std::string& name, const std::vector<double>& shares) {
  VariantSummary v;
  v.name = name;
  v.settings.fitness = FitnessKind::kDensity;
  DensitySummary d;
  d.shares = CountsOfShares(shares);
  d.figures = FiguresOfShares(d.shares);
  v.density = d;
  return v;
}

VariantsSummary StudyOf(std::vector<VariantSummary> variants) {
  VariantsSummary s;
  s.variants = std::move(variants);
  return s;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Bins of two points from 40% to 90% unless a share lies outside; a share on
// an edge starts the bin above it, and 100% falls in the last bin.
TEST(ShareBins, SpanFortyToNinetyOrTheSharesBeyond) {
  const struct {
    const char* name;
    std::vector<double> shares;
    double low;
    int bins;
  } cases[] = {
      {"inside", {0.5, 0.72}, 0.40, 25},
      {"one below", {0.313, 0.6}, 0.30, 30},
      {"all of them", {0.0, 1.0}, 0.0, 50},
      {"one above", {0.5, 0.93}, 0.40, 27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ShareBins bins = BinsOf(StudyOf({DensityVariant("a", c.shares)}));
    EXPECT_NEAR(bins.low, c.low, 1e-12);
    EXPECT_EQ(bins.bins, c.bins);
  }
  const ShareBins classic;
  EXPECT_EQ(classic.BinOf(0.40), 0);
  EXPECT_EQ(classic.BinOf(0.4199), 0);
  EXPECT_EQ(classic.BinOf(0.42), 1);
  EXPECT_EQ(classic.BinOf(0.816), 20);
  EXPECT_EQ(classic.BinOf(0.90), 24);
  const ShareBins all{0.0, 50};
  EXPECT_EQ(all.BinOf(1.0), 49);
  EXPECT_EQ(all.BinOf(0.0), 0);
}

// A bar per bin that holds runs, each titled with its count; a panel per
// density variant, none for a variant scored on cases; the four published lines.
TEST(ShareHistogram, DrawsABarPerBinAndThePublishedLines) {
  VariantSummary cases;
  cases.name = "cases";
  const VariantsSummary study = StudyOf(
      {DensityVariant("stuck", {0.50, 0.505, 0.51, 0.53, 0.81}), cases, DensityVariant("better", {0.70, 0.70, 0.75})});
  std::ostringstream out;
  WriteShareHistogramSvg(study, out);
  const std::string svg = out.str();
  const std::vector<std::string> texts = CheckWellFormed(svg);
  EXPECT_EQ(Count(svg, "<g class=\"cell\">"), 2u);
  EXPECT_EQ(Count(svg, "<g class=\"published\">"), 4u);
  EXPECT_EQ(Count(svg, "<rect class=\"bin\""), 5u);  // 50-52%, 52-54%, 80-82%; 70-72%, 74-76%
  EXPECT_NE(svg.find("50% to 52%: 3 runs"), std::string::npos);
  EXPECT_NE(svg.find("70% to 72%: 2 runs"), std::string::npos);
  EXPECT_NE(svg.find("80% to 82%: 1 run<"), std::string::npos);
  EXPECT_NE(svg.find("median 51.00%"), std::string::npos);
  EXPECT_EQ(svg.find(">cases<"), std::string::npos);
  for (const std::string label : {"GKL 81.6%", "coevolution 86.0%"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;
}

}  // namespace
}  // namespace gep::lab
