// Small panels, one per variant, in rows across a chart, each group's panels
// starting a row of their own under the group's heading. Every title gets
// its panel's whole width: the columns are as many as let the longest title
// fit in two lines, at least two; a title longer than that is shortened,
// and the chart gives the full name in a tooltip and its legend.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace gep::lab {

struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
};

bool Overlap(const Box& a, const Box& b);

struct GridFrame {
  double left = 90, right = 900;  // of the panels' outer edges
  double top = 0;                 // of the first heading or title
  double panelHeight = 100;
  double gap = 34;        // between columns
  double below = 30;      // under a panel, for its tick labels
  double titleSize = 12;  // the titles' font size
};

// A group of panels, by the indices of their titles.
struct GridGroup {
  std::string heading;  // "" for none
  std::vector<std::size_t> items;
};

struct GridPanel {
  std::size_t item = 0;
  Box plot;                        // the plot area
  std::vector<std::string> title;  // one to two lines
  Box titleBox;                    // where the title's lines are drawn, estimated from above
  double titleBaseline = 0;        // of the first line
  bool shortened = false;
};

struct GridHeading {
  std::string text;
  double x = 0, baseline = 0;
};

struct PanelGrid {
  std::vector<GridPanel> panels;  // in the groups' order
  std::vector<GridHeading> headings;
  std::size_t columns = 0;
  double lineHeight = 0;  // between a title's lines
  double bottom = 0;      // below the last row's tick labels
};

inline constexpr double kGroupHeadingSize = 13;

PanelGrid LayOutPanels(std::span<const GridGroup> groups, std::span<const std::string> titles, const GridFrame& frame);

}  // namespace gep::lab
