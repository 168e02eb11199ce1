#include "lab/rendering/svg_chart.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "lab/well_formed_xml.hpp"

namespace gep::lab {
namespace {

using test_xml::CheckWellFormed;

// A hundred generations of the shape real sweeps show: the lower quartile at
// fitness 1 for a while, the median soon near the top, a slowly rising solved share.
std::vector<GenerationRow> Table() {
  std::vector<GenerationRow> table;
  for (int g = 0; g < 100; ++g) {
    const double best = std::min(128.0, 100.0 + g * 0.4);
    const double solved = g * 0.003;
    table.push_back({g,
                     400,
                     g < 10 ? 60.0 : best - 2,
                     g < 10 ? 1.0 : best - 4,
                     best,
                     std::min(128.0, best + 4),
                     128,
                     solved,
                     {std::max(0.0, solved - 0.02), solved + 0.02}});
  }
  return table;
}

using Points = std::vector<std::array<double, 2>>;

// The points of the shape whose class attribute is `name`.
Points ShapePoints(const std::string& svg, const std::string& name) {
  const std::size_t at = svg.find("class=\"" + name + "\"");
  if (at == std::string::npos) {
    ADD_FAILURE() << "no shape " << name;
    return {};
  }
  const std::size_t begin = svg.find(" points=\"", at) + 9;
  std::istringstream text(svg.substr(begin, svg.find('"', begin) - begin));
  Points points;
  std::string pair;
  while (text >> pair) points.push_back({std::atof(pair.c_str()), std::atof(pair.c_str() + pair.find(',') + 1)});
  return points;
}

std::string Chart(const std::vector<GenerationRow>& table, std::uint64_t executions, const std::string& seeds) {
  std::ostringstream out;
  WriteConvergenceSvg(table, executions, seeds, out);
  return out.str();
}

TEST(SvgChart, IsWellFormedWithAxesTitlesAndLegend) {
  const std::string svg = Chart(Table(), 4, "1-4");
  const auto texts = CheckWellFormed(svg);
  for (const char* expected :
       {"Generation", "Best fitness of the run", "Runs solved (%)", "Median", "Quartiles (middle half of the runs)",
        "Mean (pulled down by runs at fitness 0 or 1, see note)", "Runs solved by that generation",
        "95% Wilson interval", "4 executions (seeds 1-4), 400 runs", "128", "96", "0", "99"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << "no text \"" << expected << "\"";
  }
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 40);
  EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "128"), 1) << "one fitness tick at the maximum";
  const bool noteExplainsTheMean = std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
    return t.find("1 to 96 hits score 1") != std::string::npos;
  });
  EXPECT_TRUE(noteExplainsTheMean);
}

TEST(SvgChart, SubtitleAndTicksOfOneExecution) {
  std::vector<GenerationRow> table = Table();
  table.resize(37);
  for (GenerationRow& row : table) row.runs = 100;
  const auto texts = CheckWellFormed(Chart(table, 1, "7"));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "1 execution (seed 7), 100 runs"), texts.end());
  // Ticks at the first and the last generation, round ones between.
  for (const char* tick : {"0", "5", "30", "36"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), tick), texts.end()) << tick;
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "35"), texts.end()) << "35 would crowd 36";
}

TEST(SvgChart, EachPanelDrawsInsideItsOwnArea) {
  const std::string svg = Chart(Table(), 4, "1-4");
  const struct {
    const char* name;
    std::size_t points;
    double top, bottom;
  } shapes[] = {
      {"quartiles", 400, 100, 420}, {"median", 200, 100, 420},          {"mean", 200, 100, 420},
      {"solved", 200, 455, 625},    {"solved-interval", 400, 455, 625},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const Points points = ShapePoints(svg, shape.name);
    EXPECT_EQ(points.size(), shape.points);
    for (const auto& [x, y] : points) {
      EXPECT_GE(x, 90.0);
      EXPECT_LE(x, 900.0);
      EXPECT_GE(y, shape.top);
      EXPECT_LE(y, shape.bottom);
    }
  }
  // Nothing else is drawn as data.
  std::size_t shapesDrawn = 0;
  for (std::size_t at = svg.find("<poly"); at != std::string::npos; at = svg.find("<poly", at + 1)) ++shapesDrawn;
  EXPECT_EQ(shapesDrawn, 5u);
}

TEST(SvgChart, TheFitnessScaleGivesMostOfItsHeightToTheTopHits) {
  std::vector<GenerationRow> table = Table();
  table[0].median = 1;
  table[1].median = 96;
  table[2].median = 128;
  const Points median = ShapePoints(Chart(table, 4, ""), "median");
  ASSERT_GE(median.size(), 6u);  // two points per generation
  const double at1 = median[0][1], at96 = median[2][1], at128 = median[4][1];
  EXPECT_GT(at1, at96);
  EXPECT_GT(at96 - at128, 5 * (at1 - at96)) << "96..128 must take far more height than 0..96";
  EXPECT_NEAR(at128, 100.0, 0.05);
}

// Both are one value per generation: the median of best fitness steps as the solved share does, cell for cell.
TEST(SvgChart, TheSolvedShareAndTheMedianAreStepCurvesTheShareInsideItsInterval) {
  const std::string svg = Chart(Table(), 4, "1-4");
  const Points steps = ShapePoints(svg, "solved");
  ASSERT_EQ(steps.size(), 200u);
  const Points median = ShapePoints(svg, "median");
  ASSERT_EQ(median.size(), steps.size());
  for (const Points* curve : {&steps, &median})
    for (std::size_t i = 1; i < curve->size(); ++i) {
      const auto& p = (*curve)[i];
      const auto& before = (*curve)[i - 1];
      EXPECT_TRUE(p[1] == before[1] || p[0] == before[0]) << "segment " << i << " slopes";
      EXPECT_TRUE(i % 2 == 0 || p[1] == before[1]) << "a generation's value is held across its cell";
      EXPECT_EQ(p[0], steps[i][0]);
    }
  // The band: upper bounds forward, lower bounds back; the curve lies between.
  const Points band = ShapePoints(svg, "solved-interval");
  ASSERT_EQ(band.size(), 400u);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const auto& upper = band[i];
    const auto& lower = band[band.size() - 1 - i];
    EXPECT_EQ(upper[0], steps[i][0]);
    EXPECT_EQ(lower[0], steps[i][0]);
    EXPECT_LT(upper[1], steps[i][1]) << i;  // pixels grow downwards
    EXPECT_GE(lower[1], steps[i][1]) << i;
  }
}

TEST(SvgChart, ALoneGenerationStillShows) {
  std::vector<GenerationRow> table = Table();
  table.resize(1);
  const std::string svg = Chart(table, 1, "3");
  const auto texts = CheckWellFormed(svg);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "0"), 3) << "generation 0 once, and the two zero ticks";
  const Points median = ShapePoints(svg, "median");
  ASSERT_EQ(median.size(), 2u);
  EXPECT_GT(median[1][0] - median[0][0], 100.0);
}

TEST(SvgChart, CheckerCatchesBrokenXml) {
  // The checker itself must notice faults, or the test above proves nothing.
  for (const char* bad :
       {"<svg><text>a</svg></text>", "<svg><g></svg>", "<svg x=1/>", "<svg><text>a & b</text></svg>"}) {
    testing::TestPartResultArray failures;
    {
      testing::ScopedFakeTestPartResultReporter reporter(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      CheckWellFormed(bad);
    }
    EXPECT_GT(failures.size(), 0) << bad;
  }
}

TEST(StepPoints, AreTwoPerCellUpToTheCapThenGroupedAndJoined) {
  using Cells = std::vector<svg::StepCell>;
  // n cells of width 1 from 0, of value value(i).
  const auto cells = [](std::size_t n, auto value) {
    Cells out;
    for (std::size_t i = 0; i < n; ++i) out.push_back({double(i), double(i + 1), value(i)});
    return out;
  };
  const auto flat = [](std::size_t) { return 7.0; };
  const auto rising = [](std::size_t i) { return double(i); };
  const struct {
    const char* name;
    Cells cells;
    Points expected;
  } cases[] = {
      {"none", {}, {}},
      {"one cell", cells(1, flat), {{0, 7}, {1, 7}}},
      // Up to the cap every cell keeps its two corners, equal neighbours too.
      {"three equal cells", cells(3, flat), {{0, 7}, {1, 7}, {1, 7}, {2, 7}, {2, 7}, {3, 7}}},
      // Past it, equal neighbours are one step across them all...
      {"flat past the cap", cells(svg::kMostSteps + 1, flat), {{0, 7}, {double(svg::kMostSteps + 1), 7}}},
      // ...and cells go in groups, each at its last cell's value.
      {"a step inside a group past the cap",
       cells(2 * svg::kMostSteps + 2, [](std::size_t i) { return i < 3 ? 0.0 : 1.0; }),
       {{0, 0}, {3, 0}, {3, 1}, {double(2 * svg::kMostSteps + 2), 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(svg::StepPoints(c.cells), c.expected);
  }
  // A curve that never repeats a value keeps at most the cap's steps, and
  // still spans every cell.
  for (const std::size_t n : {svg::kMostSteps, svg::kMostSteps + 1, std::size_t{1000}, std::size_t{4001}}) {
    SCOPED_TRACE(n);
    const Points points = svg::StepPoints(cells(n, rising));
    EXPECT_LE(points.size(), 2 * svg::kMostSteps);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front()[0], 0.0);
    EXPECT_EQ(points.back(), (std::array<double, 2>{double(n), double(n - 1)}));
  }
}

}  // namespace
}  // namespace gep::lab
