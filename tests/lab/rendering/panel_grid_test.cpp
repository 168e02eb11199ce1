#include "lab/rendering/panel_grid.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lab/rendering/text_width.hpp"

namespace gep::lab {
namespace {

std::vector<std::string> Titles(std::size_t n, const std::string& tail) {
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < n; ++i) titles.push_back("population=" + std::to_string(20 + 10 * i) + tail);
  return titles;
}

std::vector<GridGroup> Groups(std::size_t groups, std::size_t each) {
  std::vector<GridGroup> out;
  for (std::size_t g = 0; g < groups; ++g) {
    GridGroup group{groups > 1 ? "target=t" + std::to_string(g) : "", {}};
    for (std::size_t k = 0; k < each; ++k) group.items.push_back(g * each + k);
    out.push_back(group);
  }
  return out;
}

// Forty panels in two groups, with titles short, long, and too long for any
// panel: no title runs into another title, a panel or a heading, and every
// title stays within its panel's width.
TEST(LayOutPanels, TitlesNeverOverlap) {
  const struct {
    const char* name;
    std::string tail;
    std::size_t columns;  // expected
    bool shortened;
  } cases[] = {
      {"short", "", 4, false},
      {"long", " target=multiplexer6 head=21 mutations=1000", 3, false},
      {"too long",
       " target=ff0aaf0aff0aaf0a5000aa0a5000aa0a functions=AAAOOONNNIIIXXXDDDRRRMMMAAAOOONNNIIIXXXDDDRRRMMM "
       "terminals=cbau123cbau123cbau123",
       2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> titles = Titles(40, c.tail);
    GridFrame frame;
    frame.top = 100;
    const PanelGrid grid = LayOutPanels(Groups(2, 20), titles, frame);
    ASSERT_EQ(grid.panels.size(), 40u);
    EXPECT_EQ(grid.columns, c.columns);
    ASSERT_EQ(grid.headings.size(), 2u);
    std::vector<Box> others;
    for (const GridHeading& h : grid.headings)
      others.push_back(
          {h.x, h.baseline - kGroupHeadingSize, h.x + TextWidth(h.text, kGroupHeadingSize), h.baseline + 3});
    for (const GridPanel& p : grid.panels) {
      EXPECT_LE(p.titleBox.right, p.plot.right + 0.01) << titles[p.item];
      EXPECT_GE(p.titleBox.left, frame.left);
      EXPECT_LE(p.titleBox.bottom, p.plot.top) << titles[p.item];
      EXPECT_LE(p.title.size(), 2u);
      EXPECT_EQ(p.shortened, c.shortened) << titles[p.item];
      for (const std::string& line : p.title)
        EXPECT_LE(TextWidth(line, frame.titleSize), p.plot.right - p.plot.left + 0.01) << line;
      others.push_back(p.plot);
    }
    for (std::size_t i = 0; i < grid.panels.size(); ++i) {
      for (std::size_t j = i + 1; j < grid.panels.size(); ++j)
        EXPECT_FALSE(Overlap(grid.panels[i].titleBox, grid.panels[j].titleBox)) << i << " and " << j;
      for (const Box& b : others) EXPECT_FALSE(Overlap(grid.panels[i].titleBox, b)) << i;
    }
    EXPECT_GT(grid.bottom, grid.panels.back().plot.bottom);
  }
}

// Each group starts a row of its own under its heading, in the groups' order.
TEST(LayOutPanels, EachGroupStartsARowUnderItsHeading) {
  const std::vector<std::string> titles = Titles(7, "");
  const std::vector<GridGroup> groups = {{"first", {0, 1, 2, 3, 4}}, {"second", {5, 6}}};
  const PanelGrid grid = LayOutPanels(groups, titles, GridFrame{});
  ASSERT_EQ(grid.columns, 3u);
  ASSERT_EQ(grid.panels.size(), 7u);
  EXPECT_EQ(grid.panels[3].plot.left, grid.panels[0].plot.left);  // the first group's second row
  EXPECT_GT(grid.panels[3].plot.top, grid.panels[0].plot.top);
  EXPECT_EQ(grid.panels[5].item, 5u);
  EXPECT_EQ(grid.panels[5].plot.left, grid.panels[0].plot.left) << "a group's first panel begins a row";
  EXPECT_GT(grid.headings[1].baseline, grid.panels[4].plot.bottom);
  EXPECT_LT(grid.headings[1].baseline, grid.panels[5].titleBox.top);
}

TEST(WrappedLines, BreakAtBlanksWithinTheWidthAndShortenTheRest) {
  const struct {
    std::string text;
    double width;
    std::vector<std::string> lines;
  } cases[] = {
      {"population=50", 200, {"population=50"}},
      {"population=50 head=21", 110, {"population=50", "head=21"}},
      {"abcdefghijklmnopqrstuvwxyz", 80, {"abcdefghijk", "lmnopqrst\u2026"}},
      {"a b", 1000, {"a b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> lines = WrappedLines(c.text, c.width, 12, 2);
    EXPECT_EQ(lines, c.lines);
    for (const std::string& line : lines) EXPECT_LE(TextWidth(line, 12), c.width);
  }
}

// From above: wide letters and the '=' of every name count for more than a
// narrow one, and the width grows with the font.
TEST(TextWidth, WideLettersCountForMore) {
  EXPECT_GT(TextWidth("mmmm", 12), TextWidth("iiii", 12) * 2);
  EXPECT_GT(TextWidth("=", 12), TextWidth("a", 12));
  EXPECT_DOUBLE_EQ(TextWidth("abc", 24), 2 * TextWidth("abc", 12));
  EXPECT_DOUBLE_EQ(TextWidth("\u00d7", 10), 10);  // one character, however many bytes
}

}  // namespace
}  // namespace gep::lab
