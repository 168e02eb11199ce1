#include "lab/rendering/effort_chart.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "lab/rendering/grouped_study.hpp"
#include "lab/well_formed_xml.hpp"

namespace gep::lab {
namespace {

using test_xml::CheckWellFormed;
constexpr std::nullopt_t none = std::nullopt;

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Two variants of nine generations, the first with gaps in its effort: none
// until generation 2, none at 4 and 7.
VariantsSummary TwoVariants() {
  VariantsSummary summary;
  summary.groups.push_back({"", {0, 1}, 1, 0, {}});
  summary.baseline = 1;
  for (int i = 0; i < 2; ++i) {
    VariantSummary v;
    v.name = i == 0 ? "population=50" : "classic";
    v.settings.generations = 9;
    if (i == 0) v.settings.population = 50;
    v.effortCurve = i == 0
                        ? std::vector<std::optional<std::uint64_t>>{none, none, 500, 400, none, 300, 350, none, 250}
                        : std::vector<std::optional<std::uint64_t>>{none, 10000, 5000, 2000, 1000, 1000, 900, 800, 100};
    v.effort = {i == 0 ? 250u : 100u, 8, 1, true};
    v.effortInterval = {i == 0 ? 120u : 50u, i == 0 ? std::nullopt : std::optional<std::uint64_t>(1000), 2000};
    summary.variants.push_back(v);
  }
  return summary;
}

std::string Chart(const VariantsSummary& summary) {
  std::ostringstream out;
  WriteEffortSvg(summary, out);
  CheckWellFormed(out.str());
  return out.str();
}

std::string FirstCell(const std::string& svg) {
  const std::size_t at = svg.find("<g class=\"cell\">");
  return svg.substr(at, svg.find("<g class=\"cell\">", at + 1) - at);
}

// A run of generations with an effort is one line; a gap breaks it; a
// generation alone between gaps is a dot.
TEST(EffortChart, BreaksTheCurveWhereThereIsNoEffort) {
  const std::string cell = FirstCell(Chart(TwoVariants()));
  EXPECT_EQ(Count(cell, "<polyline class=\"effort\""), 2u);
  EXPECT_EQ(Count(cell, "<circle class=\"effort\""), 1u);
  EXPECT_EQ(Count(cell, "class=\"baseline-effort\""), 1u) << "the baseline's one unbroken curve, in grey";
}

double TickY(const std::string& svg, const std::string& label) {
  const std::size_t at = svg.find(">" + label + "</text>");
  const std::size_t tag = svg.rfind("<text", at);
  return std::atof(svg.c_str() + svg.find(" y=\"", tag) + 4);
}

// Decades stand equally apart, and a smaller effort higher up.
TEST(EffortChart, DrawsEffortOnALogarithmicScale) {
  const std::string svg = Chart(TwoVariants());
  const double y100 = TickY(svg, "100"), y1000 = TickY(svg, "1,000"), y10000 = TickY(svg, "10,000");
  EXPECT_LT(y10000, y1000);
  EXPECT_NEAR(y1000 - y10000, y100 - y1000, 0.2);
  EXPECT_NE(svg.find(">10</text>"), std::string::npos) << "the decade below the least value, 50";
}

// The whisker at the minimum: capped at both ends, or open at the top when
// its upper bound is infinite.
TEST(EffortChart, WhiskerAtTheMinimumIsOpenWhenUnbounded) {
  const std::string svg = Chart(TwoVariants());
  const std::string first = FirstCell(svg);
  const std::string second = svg.substr(svg.find("<g class=\"cell\">", svg.find("<g class=\"cell\">") + 1));
  for (const std::string* cell : {&first, &second}) {
    const std::size_t at = cell->find("<g class=\"effort-interval\">");
    ASSERT_NE(at, std::string::npos);
    const std::string whisker = cell->substr(at, cell->find("</g>", at) - at);
    const bool unbounded = cell == &first;
    EXPECT_EQ(Count(whisker, "<line"), unbounded ? 2u : 3u);
    EXPECT_EQ(Count(whisker, "<polyline"), unbounded ? 1u : 0u);
  }
  EXPECT_NE(first.find("least effort 250 at generation 8; 95% bootstrap interval 120 to inf"), std::string::npos);
}

TEST(EffortChart, NoChartWithoutAnEffort) {
  VariantsSummary summary = TwoVariants();
  EXPECT_TRUE(HasEffortCurves(summary));
  for (VariantSummary& v : summary.variants) v.effortCurve.assign(9, none);
  EXPECT_FALSE(HasEffortCurves(summary));
  summary.variants[0].effortCurve.clear();
  EXPECT_FALSE(HasEffortCurves(summary));
}

// Thirty variants in two groups: a panel each, under each group's heading,
// its title never over another's.
TEST(EffortChart, GroupsItsPanelsAsTheOtherCharts) {
  const std::string svg = Chart(test_study::GroupedStudy({}));
  EXPECT_EQ(Count(svg, "<g class=\"cell\">"), 30u);
  EXPECT_EQ(Count(svg, "class=\"group-heading\""), 2u);
  EXPECT_EQ(Count(svg, "class=\"effort-minimum\""), 30u);
  EXPECT_NE(svg.find(">target=majority, baseline target=majority population=20</text>"), std::string::npos);
}

}  // namespace
}  // namespace gep::lab
