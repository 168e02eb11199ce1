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

#include "lab/analysis/simplest_form.hpp"
#include "lab/rendering/expression_tree.hpp"
#include "lab/rendering/variant_looks.hpp"

namespace gep::lab {

// One row of a two-column table.
struct Fact {
  std::string label;
  std::string value;
};

struct TextTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  // The last this many rows are figures from outside the study, shown apart.
  std::size_t referenceRows = 0;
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
  std::optional<SimplestForm> simplest;  // of the rule it computes
};

// A rule the runs ended on, in its simplest form, and in how many runs.
struct FormCount {
  SimplestForm form;
  std::uint64_t runs = 0;
};

struct VariantView {
  std::string title;
  std::string colour;  // its colour in every chart, shown beside the title
  std::string dash;    // and its dash and marker, shown there when it has them
  Marker marker = Marker::kNone;

  std::vector<Fact> settings;  // what this variant ran
  std::vector<Fact> figures;   // its summary
  TextTable generations;
  std::string generationsCaption;  // how many generations the table's rows stand for
  std::string chartSvg;            // an <svg> element without XML prolog
  std::optional<WinnerView> winner;
  // The simplest forms of the runs' last bests, most runs first; empty when
  // the records carry none.
  std::vector<FormCount> lastBestForms;
};

// The variants of one group against its baseline.
struct GroupView {
  std::string name;       // "target=parity6"; "" for a study of one group
  std::string baseline;   // the baseline's name
  TextTable variants;     // one row per variant, then the group's reference figures
  std::string heading;    // what the comparison table holds
  TextTable comparisons;  // one row per variant but the baseline
  // Its variants of density fitness, each a row of their shares' figures, and
  // their comparisons by rank; empty without any.
  TextTable density;
  std::vector<std::string> densityNotes;
  std::string sharesHeading;
  TextTable shares;
};

// The variants against their baselines, as the text summary gives them, and
// the charts that compare them.
struct ComparisonView {
  std::vector<std::string> notes;         // on the design: settings shared, confounding
  std::vector<GroupView> groups;          // in the order of the variants
  std::vector<std::string> variantNotes;  // on the figures of the tables
  std::string caution;                    // on testing many variants
  std::string chartSvg;                   // an <svg> element without XML prolog
  std::string effortSvg;                  // the same; "" when no variant has an effort
};

// A rule on the density task: its space-time diagram and how many of the
// rows drawn it classified.
struct DensityFigure {
  std::string title;   // whose rule it is
  std::string about;   // how that individual was picked; "" for a target
  std::string rule;    // its name or hex
  std::string png;     // the diagram; "" when `sameAs` says where it is drawn
  std::string sameAs;  // "the target", or the title of the figure that draws the rule
  // "81.23% of 10,000 rows (95% Wilson interval ...)"; shown with `sameAs` too
  // when it is a record's own share, not the drawing figure's
  std::string share;
  std::string misses;  // how the other rows ended
};

// A target and, below it, the best individuals of the variants that aimed at it.
struct DensityGroup {
  DensityFigure target;
  std::vector<DensityFigure> bests;
};

struct DensityView {
  // The density variants' figures, a row each with the published ones, the
  // notes on them, and the histogram of their runs' shares; empty without any.
  TextTable shares;
  std::vector<std::string> sharesNotes;
  std::string histogramSvg;  // an <svg> element without XML prolog
  std::string about;         // what the share counts
  std::string diagrams;      // what the diagrams show
  std::vector<std::string> notes;
  std::vector<DensityGroup> groups;  // in the order of the variants
};

struct StudyView {
  std::vector<Fact> run;                     // what was run, over all variants
  std::optional<ComparisonView> comparison;  // for two or more variants
  std::vector<VariantView> variants;
  std::optional<DensityView> density;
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
