#include "lab/rendering/space_time_diagram.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fitness/density_rows.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/rendering/decoded_png.hpp"

namespace gep::lab {
namespace {

using test_png::DecodedPng;
using test_png::DecodePng;

// Cell 1 is the right-hand neighbour: every row is the one before moved one cell left.
constexpr Rule kShiftLeft = RuleOf([](int n) { return CellValue(n, 4); });
constexpr Rule kIdentity = RuleOf([](int n) { return CellValue(n, 3); });

int White(const DecodedPng& png) { return (1 << png.bitDepth) - 1; }

TEST(SpaceTimeDiagram, DrawsTheRowsStepByStepDownward) {
  const DiagramSettings settings{.cells = 7, .steps = 3, .densities = {3.0 / 7}, .seed = 11, .scale = 1};
  const std::vector<std::uint8_t> start = RowWithOnes(11, 0, 7, 3);
  ASSERT_EQ(std::count(start.begin(), start.end(), 1), 3);
  const DecodedPng png = DecodePng(SpaceTimePng(kShiftLeft, settings));
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_GRAY);
  ASSERT_EQ(png.width, 7);
  ASSERT_EQ(png.height, 4);
  for (int t = 0; t < 4; ++t)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(png.At(x, t), start[static_cast<std::size_t>((x + t) % 7)] ? 0 : White(png)) << x << ", " << t;
}

// Two panels of a rule that keeps every row: each panel is its own initial
// row, every cell 2 by 2 pixels, and a grey gap of 4 pixels between.
TEST(SpaceTimeDiagram, LaysPanelsSideBySideWithAGreyGap) {
  const DiagramSettings settings{.cells = 9, .steps = 4, .densities = {0.2, 0.8}, .seed = 5, .scale = 2};
  const DecodedPng png = DecodePng(SpaceTimePng(kIdentity, settings));
  ASSERT_TRUE(png.ok);
  ASSERT_EQ(png.width, 2 * 9 * 2 + 4);
  ASSERT_EQ(png.height, 5 * 2);
  const std::vector<std::uint8_t> rows[] = {RowWithOnes(5, 0, 9, 2), RowWithOnes(5, 1, 9, 7)};
  for (int y = 0; y < png.height; ++y) {
    for (int k = 0; k < 2; ++k)
      for (int x = 0; x < 18; ++x)
        EXPECT_EQ(png.At(k * 22 + x, y), rows[k][static_cast<std::size_t>(x / 2)] ? 0 : White(png))
            << "panel " << k << " at " << x << ", " << y;
    for (int x = 18; x < 22; ++x) {
      EXPECT_GT(png.At(x, y), White(png) / 2) << x << ", " << y;  // light
      EXPECT_LT(png.At(x, y), White(png)) << x << ", " << y;
    }
  }
}

TEST(SpaceTimeDiagram, RunsTwiceTheCellsUnlessToldAndRoundsTheOnes) {
  const DecodedPng png = DecodePng(SpaceTimePng(kIdentity, {.cells = 7, .densities = {0.5, 1.0, 0.0}, .scale = 1}));
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.height, 2 * 7 + 1);
  ASSERT_EQ(png.width, 3 * 7 + 2 * 4);
  // 3.5 of 7 cells rounds to 4 ones; all, and none.
  const int counts[] = {4, 7, 0};
  for (int k = 0; k < 3; ++k) {
    int ones = 0;
    for (int x = 0; x < 7; ++x) ones += png.At(k * 11 + x, 0) == 0;
    EXPECT_EQ(ones, counts[k]) << "panel " << k;
  }
}

TEST(SpaceTimeDiagram, RefusesSettingsThatDrawNoDiagram) {
  const struct {
    const char* name;
    DiagramSettings settings;
    const char* says;
  } cases[] = {
      {"even cells", {.cells = 8}, "odd number of cells, not 8"},
      {"no cells", {.cells = -1}, "not -1"},
      {"negative steps", {.steps = -2}, "0 or more steps, not -2"},
      {"no pixels", {.scale = 0}, "1 pixel or more, not 0"},
      {"no densities", {.densities = {}}, "at least one density"},
      {"density above 1", {.densities = {0.5, 1.5}}, "between 0 and 1"},
      {"density not a number", {.densities = {std::nan("")}}, "between 0 and 1"},
      {"too many pixels", {.cells = 4001, .scale = 4}, "too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      SpaceTimePng(kIdentity, c.settings);
      ADD_FAILURE() << "drawn";
    } catch (const LabError& e) {
      EXPECT_NE(e.text.find(c.says), std::string::npos) << e.text;
    }
  }
}

}  // namespace
}  // namespace gep::lab
