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
  // Of the variant the winner comes from: its head, which splits the
  // chromosome, and the letters of its function and terminal entries, which
  // the legend lists.
  int head = 0;
  std::string functions;
  std::string terminals;
  // The target the tree is checked against.
  Rule target{};
  // Its genes, each of the head and its tail, and what joins them.
  int genes = 0;
  char linking = 0;
};

struct VariantView {
  std::string title;
  std::string colour;  // its colour in every chart, shown beside the title

  std::vector<Fact> settings;  // what this variant ran
  std::vector<Fact> figures;   // its summary
  TextTable generations;
  std::string generationsCaption;  // how many generations the table's rows stand for
  std::string chartSvg;            // an <svg> element without XML prolog
  std::optional<WinnerView> winner;
};

// The variants against the baseline, as the text summary gives them, and the
// chart that compares them.
struct ComparisonView {
  std::vector<std::string> notes;         // on the design: settings shared, confounding
  TextTable variants;                     // one row per variant
  std::vector<std::string> variantNotes;  // below that table
  std::string heading;                    // what the comparison table holds
  TextTable comparisons;                  // one row per variant but the baseline
  std::string caution;                    // on testing many variants
  std::string chartSvg;                   // an <svg> element without XML prolog
};

struct StudyView {
  std::vector<Fact> run;                     // what was run, over all variants
  std::optional<ComparisonView> comparison;  // for two or more variants
  std::vector<VariantView> variants;
};

// Every text of the view is escaped; only chartSvg goes in as it is. Throws
// LabError for a winner whose chromosome is not its genes of its head.
void WriteHtmlReport(const StudyView& study, std::ostream& out);

// What the legend says of the symbols a variant draws from, each named as the
// symbol table names it, once, in the order of the entries:
// "AND, OR, NOT, XOR, NAND, NOR; IF x THEN y ELSE z; MAJ, 1 when two or three
// arguments are 1" (the functions whose label says it all first) and
// "c, u, a, 1, 3".
std::string LegendOfSymbols(std::string_view letters);

// Text for the page: control bytes shown as TerminalSafeText shows them, then
// the markup characters as entities.
std::string EscapeHtml(std::string_view text);

}  // namespace gep::lab
