#include "lab/rendering/panel_grid.hpp"

#include <algorithm>

#include "lab/rendering/text_width.hpp"

namespace gep::lab {
namespace {

constexpr int kTitleLines = 2;
constexpr std::size_t kMostColumns = 4, kFewestColumns = 2;

double CellWidth(const GridFrame& frame, std::size_t columns) {
  return (frame.right - frame.left - frame.gap * static_cast<double>(columns - 1)) / static_cast<double>(columns);
}

bool Fits(std::span<const std::string> titles, std::span<const GridGroup> groups, double width, double size) {
  for (const GridGroup& group : groups)
    for (const std::size_t i : group.items)
      if (WrappedLines(titles[i], width, size, kTitleLines + 1).size() > kTitleLines) return false;
  return true;
}

}  // namespace

bool Overlap(const Box& a, const Box& b) {
  return std::min(a.right, b.right) > std::max(a.left, b.left) && std::min(a.bottom, b.bottom) > std::max(a.top, b.top);
}

PanelGrid LayOutPanels(std::span<const GridGroup> groups, std::span<const std::string> titles, const GridFrame& frame) {
  PanelGrid grid;
  std::size_t most = 0;
  for (const GridGroup& group : groups) most = std::max(most, group.items.size());
  // As many columns as the largest group fills in rows of three, up to four,
  // fewer where a title would not fit its panel in two lines.
  grid.columns = std::clamp<std::size_t>(most <= 9 ? 3 : kMostColumns, kFewestColumns, kMostColumns);
  while (grid.columns > kFewestColumns && !Fits(titles, groups, CellWidth(frame, grid.columns), frame.titleSize))
    --grid.columns;
  const double width = CellWidth(frame, grid.columns);
  grid.lineHeight = frame.titleSize + 3;

  // Every row keeps room for two lines of title, so that rows have one pitch.
  std::vector<std::vector<std::string>> lines;
  int tallest = 1;
  for (const std::string& title : titles) {
    lines.push_back(WrappedLines(title, width, frame.titleSize, kTitleLines));
    tallest = std::max(tallest, static_cast<int>(lines.back().size()));
  }
  const double titleBlock = grid.lineHeight * tallest + 4;

  double y = frame.top;
  for (const GridGroup& group : groups) {
    if (!group.heading.empty()) {
      grid.headings.push_back({group.heading, frame.left, y + kGroupHeadingSize});
      y += kGroupHeadingSize + 12;
    }
    for (std::size_t k = 0; k < group.items.size(); ++k) {
      const std::size_t column = k % grid.columns;
      const double rowTop = y + static_cast<double>(k / grid.columns) * (titleBlock + frame.panelHeight + frame.below);
      const double left = frame.left + static_cast<double>(column) * (width + frame.gap);
      GridPanel panel;
      panel.item = group.items[k];
      panel.title = lines[panel.item];
      panel.shortened = panel.title.back().ends_with("\u2026");
      // The first baseline sits one font size below the top of the title block.
      panel.titleBaseline = rowTop + frame.titleSize;
      double widest = 0;
      for (const std::string& line : panel.title) widest = std::max(widest, TextWidth(line, frame.titleSize));
      panel.titleBox = {left, rowTop, left + widest,
                        rowTop + grid.lineHeight * static_cast<double>(panel.title.size())};
      panel.plot = {left, rowTop + titleBlock, left + width, rowTop + titleBlock + frame.panelHeight};
      grid.panels.push_back(std::move(panel));
    }
    const std::size_t rows = (group.items.size() + grid.columns - 1) / grid.columns;
    y += static_cast<double>(rows) * (titleBlock + frame.panelHeight + frame.below);
  }
  grid.bottom = y;
  return grid;
}

}  // namespace gep::lab
