#include "lab/rendering/summary_chart.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "lab/rendering/grouped_study.hpp"
#include "lab/well_formed_xml.hpp"

namespace gep::lab {
namespace {

using test_study::GroupedStudy;
using test_study::StudyPlan;
using test_xml::CheckWellFormed;

std::string Chart(const VariantsSummary& summary) {
  std::ostringstream out;
  WriteVariantsSvg(summary, 60, out);
  const std::string svg = out.str();
  CheckWellFormed(svg);
  return svg;
}

// The text of each <g class="cell"> in order: the panels by generation, then by evaluations.
std::vector<std::string> Cells(const std::string& svg) {
  std::vector<std::string> cells;
  const std::string open = "<g class=\"cell\">";
  for (auto at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1))
    cells.push_back(svg.substr(at, svg.find(open, at + 1) - at));
  return cells;
}

// The points of the shape of that class, from its first point: panels of one
// size draw one curve alike wherever they stand.
std::vector<std::array<double, 2>> Points(const std::string& text, const std::string& cls) {
  const std::size_t at = text.find("class=\"" + cls + "\"");
  if (at == std::string::npos) return {};
  const std::size_t begin = text.find(" points=\"", at) + 9;
  std::istringstream pairs(text.substr(begin, text.find('"', begin) - begin));
  std::vector<std::array<double, 2>> points;
  std::string pair;
  while (pairs >> pair) {
    const std::array<double, 2> p = {std::atof(pair.c_str()), std::atof(pair.c_str() + pair.find(',') + 1)};
    points.push_back(points.empty() ? p : std::array<double, 2>{p[0] - points[0][0], p[1] - points[0][1]});
  }
  if (!points.empty()) points[0] = {0, 0};
  return points;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// In small multiples, the grey curve under each variant is its own group's
// baseline, not the first group's: two groups of fifteen, their baselines in
// different places.
TEST(VariantsChart, EachPanelsGreyCurveIsItsGroupsBaseline) {
  StudyPlan plan;
  plan.baselineAt = 4;
  const VariantsSummary summary = GroupedStudy(plan);
  const std::vector<std::string> cells = Cells(Chart(summary));
  ASSERT_EQ(cells.size(), 60u);
  for (const std::size_t offset : {std::size_t{0}, std::size_t{30}}) {
    for (const VariantGroup& group : summary.groups) {
      const auto base = Points(cells[offset + group.baseline], "variant-curve");
      ASSERT_FALSE(base.empty());
      EXPECT_TRUE(Points(cells[offset + group.baseline], "baseline-curve").empty()) << "the baseline over itself";
      for (const std::size_t i : group.variants) {
        if (i != group.baseline) {
          const auto grey = Points(cells[offset + i], "baseline-curve");
          ASSERT_EQ(grey.size(), base.size()) << group.name << " " << i;
          for (std::size_t p = 0; p < grey.size(); ++p) {
            // Coordinates are written to a tenth.
            EXPECT_NEAR(grey[p][0], base[p][0], 0.15) << i << " at " << p;
            EXPECT_NEAR(grey[p][1], base[p][1], 0.15) << i << " at " << p;
          }
        }
      }
    }
  }
  EXPECT_NE(Points(cells[1], "baseline-curve"), Points(cells[16], "baseline-curve"));
}

// Groups are headed, each panel's title is its variant's name with its
// group's baseline marked, and the full name stays in a tooltip when the
// title is shortened.
TEST(VariantsChart, PanelsAreHeadedByGroupAndKeepTheirFullNames) {
  StudyPlan plan;
  plan.nameTail = " functions=AAAOOONNNIIIXXXDDDRRRMMMAAAOOONNNIIIXXXDDDRRRMMM terminals=cbau123cbau123cbau123cbau123";
  const VariantsSummary summary = GroupedStudy(plan);
  const std::string svg = Chart(summary);
  EXPECT_EQ(Count(svg, "class=\"group-heading\""), 4u);  // two groups in each of two grids
  EXPECT_NE(svg.find(">target=majority, baseline target=majority population=20" + plan.nameTail.substr(0, 10)),
            std::string::npos);
  const std::vector<std::string> cells = Cells(svg);
  ASSERT_EQ(cells.size(), 60u);
  EXPECT_NE(cells[0].find("<title>" + summary.variants[0].name + " (baseline)</title>"), std::string::npos);
  EXPECT_NE(cells[3].find("<title>" + summary.variants[3].name + "</title>"), std::string::npos);
  EXPECT_NE(cells[3].find("\u2026</text>"), std::string::npos) << "the shortened title shows it is";
}

// The legend shows every variant's dash and marker beside its full name,
// and each outside figure beside its tag.
TEST(VariantsChart, TheLegendShowsEachVariantsCue) {
  const VariantsSummary summary = GroupedStudy({});
  const std::string svg = Chart(summary);
  const std::string legend = svg.substr(svg.find("<g class=\"legend\">"));
  EXPECT_EQ(Count(legend, "<g class=\"legend-entry\">"), 30u);
  EXPECT_EQ(Count(legend, "class=\"marker "), 24u) << "all but the first six carry a marker";
  EXPECT_EQ(Count(legend, "stroke-dasharray="), 24u);
  EXPECT_EQ(Count(legend, "class=\"legend-entry reference\""), 2u);
  EXPECT_NE(legend.find("R2: published, target=majority"), std::string::npos);
  EXPECT_NE(legend.find("not of this study"), std::string::npos);
}

// The x of value `value` on an axis, from the ticks of that class: labels read as numbers.
double AxisAt(const std::string& svg, const std::string& cls, double value, bool vertical) {
  std::vector<std::array<double, 2>> ticks;  // value, coordinate
  const std::string open = "class=\"" + cls + "\"";
  for (auto at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
    const std::size_t tag = svg.rfind("<text", at);
    const std::string attribute = vertical ? " y=\"" : " x=\"";
    const double coordinate = std::atof(svg.c_str() + svg.find(attribute, tag) + attribute.size());
    std::string label = svg.substr(svg.find('>', at) + 1);
    label = label.substr(0, label.find('<'));
    std::erase(label, ',');
    ticks.push_back({std::atof(label.c_str()), coordinate - (vertical ? 4 : 0)});
  }
  if (ticks.size() < 2) {
    ADD_FAILURE() << "fewer than two ticks of " << cls;
    return 0;
  }
  const auto& a = ticks.front();
  const auto& b = ticks.back();
  return a[1] + (value - a[0]) / (b[0] - a[0]) * (b[1] - a[1]);
}

// With few variants a group gets one pair of panels; its outside figure is a
// hollow diamond at (population x generations, rate) in the panel by
// evaluations, tagged, and nowhere in the panel by generation.
TEST(VariantsChart, AnOutsideFigureStandsAtItsBudgetAndRate) {
  StudyPlan plan;
  plan.groups = 2;
  plan.perGroup = 3;
  const VariantsSummary summary = GroupedStudy(plan);
  const std::string svg = Chart(summary);
  const std::size_t evaluations = svg.find("<g class=\"solved-by-evaluations\">");
  ASSERT_NE(evaluations, std::string::npos);
  const std::string byGeneration = svg.substr(0, evaluations);
  // Up to the next group's panels.
  const std::string panel = svg.substr(evaluations, svg.find("solved-by-generation", evaluations) - evaluations);
  EXPECT_EQ(Count(byGeneration, "reference-mark"), 0u);
  ASSERT_EQ(Count(panel, "class=\"reference-mark\""), 1u);
  EXPECT_NE(panel.find(">R1</text>"), std::string::npos);
  EXPECT_EQ(panel.find(">R2</text>"), std::string::npos) << "the other group's figure";
  const std::size_t mark = panel.find("points=\"", panel.find("class=\"reference-mark\"")) + 8;
  std::istringstream corners(panel.substr(mark, panel.find('"', mark) - mark));
  std::string top, right;
  corners >> top >> right;
  // The top corner's x and the right corner's y are the centre's.
  const double x = std::atof(top.c_str()), y = std::atof(right.c_str() + right.find(',') + 1);
  const ReferenceFigure& figure = summary.references[0];
  EXPECT_NEAR(x, AxisAt(panel, "x-tick evaluations", figure.population * figure.generations, false), 0.2);
  EXPECT_NEAR(y, AxisAt(panel, "y-tick", figure.rate * 100, true), 0.2);
}

}  // namespace
}  // namespace gep::lab
