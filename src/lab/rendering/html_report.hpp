// The study report as one self-contained HTML page: inline CSS and SVG, no
// script, nothing fetched. It draws what it is given; the figures come from
// the report command.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lab/rendering/expression_tree.hpp"

namespace gep::lab {

// One row of a two-column table.
struct Fact {
  std::string label;
  std::string value;
};

struct TextTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

struct WinnerView {
  std::uint32_t seed = 0;
  int run = 0;
  int generation = 0;
  std::string chromosome;
  ExpressionTree tree;
};

struct VariantView {
  std::string title;
  std::vector<Fact> settings;  // what this variant ran
  std::vector<Fact> figures;   // its summary
  TextTable generations;
  std::string chartSvg;  // an <svg> element without XML prolog
  std::optional<WinnerView> winner;
};

struct StudyView {
  std::vector<Fact> run;  // what was run, over all variants
  TextTable overview;     // one row per variant; drawn only for two or more
  std::vector<VariantView> variants;
};

// Every text of the view is escaped; only chartSvg goes in as it is.
void WriteHtmlReport(const StudyView& study, std::ostream& out);

std::string EscapeHtml(std::string_view text);

}  // namespace gep::lab
