#include "lab/rendering/html_report.hpp"

#include <cstdint>
#include <utility>

#include "base/symbols.hpp"
#include "gep.hpp"
#include "lab/common/fixed_text.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/common/visible_text.hpp"
#include "lab/rendering/base64.hpp"

namespace gep::lab {
namespace {

// Local font families only: the page must not fetch anything.
constexpr std::string_view kStyle = R"(
:root { color-scheme: light; }
body { margin: 0; background: #eef0f3; color: #1a1a1a; font: 15px/1.45 sans-serif; }
main { max-width: 1120px; margin: 0 auto; padding: 20px 32px 48px; background: #fff; }
h1 { font-size: 1.75em; margin: 0.3em 0 0.2em; }
h2 { font-size: 1.35em; margin: 1.8em 0 0.5em; padding-bottom: 0.2em; border-bottom: 2px solid #d0d7de; }
h3 { font-size: 1.1em; margin: 1.4em 0 0.4em; }
p.lede { color: #444; margin-top: 0; }
table { border-collapse: collapse; margin: 0.3em 0 1em; }
th, td { padding: 4px 12px 4px 0; border-bottom: 1px solid #e3e6ea; text-align: left; vertical-align: top; }
thead th { border-bottom: 2px solid #c5ccd3; }
table.facts th { font-weight: 600; white-space: nowrap; padding-right: 24px; }
table.numbers td, table.numbers th { text-align: right; padding: 3px 8px; font-variant-numeric: tabular-nums; }
table.numbers td:first-child, table.numbers th:first-child { text-align: left; }
table.numbers td:not(:first-child) { white-space: nowrap; }
figure { margin: 0.5em 0 1em; }
figure.chart { overflow-x: auto; }
figure.chart svg { display: block; max-width: 100%; min-width: 640px; height: auto; }
.table-scroll { overflow-x: auto; max-width: 100%; }
p.note { color: #333; margin: 0.3em 0 0.6em; }
p.caution { color: #6b4e00; background: #fff8e1; border-left: 3px solid #e6b800; padding: 4px 10px; }
.swatch { display: inline-block; width: 0.8em; height: 0.8em; margin-right: 0.4em; border-radius: 2px; }
details { margin: 0.5em 0 1em; }
details > summary { cursor: pointer; color: #0b5cad; }
.winner { display: flex; flex-wrap: wrap; gap: 16px 36px; align-items: flex-start; }
.tree-scroll { flex: 0 1 auto; min-width: 0; max-width: 100%; overflow-x: auto; }
.tree-scroll svg { display: block; max-width: 100%; height: auto; }
.tree-text { flex: 1 1 340px; min-width: 0; }
code { font-family: monospace; font-size: 0.95em; }
code.infix { display: block; white-space: pre-wrap; overflow-wrap: anywhere; background: #f5f7f9;
             border: 1px solid #e1e5ea; border-radius: 4px; padding: 8px 10px; line-height: 1.6; }
code.chromosome { overflow-wrap: anywhere; }
code.chromosome .tail { color: #777; }
.check { font-weight: 600; }
.check.ok { color: #1a7f37; }
.check.bad { color: #b42318; }
ul.legend { list-style: none; padding: 0; margin: 0.6em 0; color: #333; }
ul.legend li { display: flex; align-items: center; gap: 8px; margin: 3px 0; }
ul.legend svg { flex: none; }
.none { color: #666; font-style: italic; }
tr.reference td { font-style: italic; color: #555; background: #f6f6f6; }
tr.reference td:first-child::after { content: ' (outside)'; font-size: 0.85em; color: #777; }
section.group { margin: 1em 0 1.6em; }
svg.cue { vertical-align: middle; margin-right: 0.4em; }
table.forms td:first-child { font-family: monospace; text-align: left; white-space: normal; }
.density { display: flex; flex-wrap: wrap; gap: 12px 32px; align-items: flex-start; margin: 0.4em 0 1.2em; }
.density figure { margin: 0; max-width: 100%; }
img.diagram { display: block; max-width: 100%; height: auto; image-rendering: pixelated; border: 1px solid #c5ccd3; }
.density-text { flex: 1 1 300px; min-width: 0; }
h4 { font-size: 1em; margin: 1.2em 0 0.3em; }
)";

void Facts(std::ostream& out, const std::vector<Fact>& facts, std::string_view cls) {
  out << "<table class=\"facts " << cls << "\">\n";
  for (const Fact& f : facts)
    out << "<tr><th scope=\"row\">" << EscapeHtml(f.label) << "</th><td>" << EscapeHtml(f.value) << "</td></tr>\n";
  out << "</table>\n";
}

void Table(std::ostream& out, const TextTable& table, std::string_view cls) {
  out << "<div class=\"table-scroll\">\n<table class=\"numbers " << cls << "\">\n<thead><tr>";
  for (const std::string& h : table.header) out << "<th scope=\"col\">" << EscapeHtml(h) << "</th>";
  out << "</tr></thead>\n<tbody>\n";
  const std::size_t outside = table.rows.size() - std::min(table.referenceRows, table.rows.size());
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    out << (r < outside ? "<tr>" : "<tr class=\"reference\" title=\"an outside figure, not of this study\">");
    for (const std::string& cell : table.rows[r]) out << "<td>" << EscapeHtml(cell) << "</td>";
    out << "</tr>\n";
  }
  out << "</tbody>\n</table>\n</div>\n";
  if (outside < table.rows.size())
    out << "<p class=\"note\">Rows in italics, marked (outside), are figures from outside this study, given with "
           "--reference: set beside the study's own for comparison, not measured here.</p>\n";
}

// A colour from the chart code, checked to be one, since it goes into a style.
bool IsColour(std::string_view colour) {
  return colour.size() == 7 && colour.front() == '#' &&
         colour.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string_view::npos;
}

void Group(std::ostream& out, const GroupView& g, std::size_t index) {
  out << "<section class=\"group\" id=\"group-" << index + 1 << "\">\n<h3>";
  if (g.name.empty()) out << "The variants, against the baseline " << EscapeHtml(g.baseline);
  else out << "Group " << EscapeHtml(g.name) << ", against its baseline " << EscapeHtml(g.baseline);
  out << "</h3>\n";
  if (!g.variants.rows.empty()) Table(out, g.variants, "variants");
  if (!g.density.rows.empty()) {
    Table(out, g.density, "density");
    for (const std::string& note : g.densityNotes) out << "<p class=\"note\">" << EscapeHtml(note) << "</p>\n";
  }
  if (!g.comparisons.rows.empty() || g.shares.rows.empty()) {
    out << "<p>" << EscapeHtml(g.heading) << ".</p>\n";
    Table(out, g.comparisons, "comparisons");
  }
  if (!g.shares.rows.empty()) {
    out << "<p>" << EscapeHtml(g.sharesHeading) << ".</p>\n";
    Table(out, g.shares, "rank-comparisons");
  }
  out << "</section>\n";
}

void Comparison(std::ostream& out, const ComparisonView& c) {
  out << "<section id=\"comparison\">\n<h2>Variants compared</h2>\n";
  for (const std::string& note : c.notes) out << "<p class=\"note\">" << EscapeHtml(note) << "</p>\n";
  for (std::size_t g = 0; g < c.groups.size(); ++g) Group(out, c.groups[g], g);
  for (const std::string& note : c.variantNotes) out << "<p class=\"note\">" << EscapeHtml(note) << "</p>\n";
  out << "<p class=\"caution\">" << EscapeHtml(c.caution) << "</p>\n";
  out << "<h3>Runs solved, by generation and by fitness evaluations</h3>\n"
      << "<p>The variants are compared generation by generation, and by the fitness evaluations spent, "
         "population \u00d7 (generation + 1). A larger population solves more runs per generation but spends more "
         "evaluations on each, which the effort in the tables above weighs.</p>\n"
      << "<figure class=\"chart comparison\">\n"
      << c.chartSvg << "</figure>\n";
  if (!c.effortSvg.empty())
    out << "<h3>Computational effort by generation</h3>\n"
        << "<p>For each generation g, the fitness evaluations needed to solve a run with probability 99% by "
           "restarting runs of g + 1 generations; the least of them is the effort of the tables.</p>\n"
        << "<figure class=\"chart effort\">\n"
        << c.effortSvg << "</figure>\n";
  out << "</section>\n";
}

void LegendEntry(std::ostream& out, std::string_view fill, std::string_view stroke, std::string_view dash,
                 std::string_view label, std::string_view text) {
  out << "<li><svg width=\"26\" height=\"26\" viewBox=\"0 0 26 26\" aria-hidden=\"true\"><circle cx=\"13\" "
         "cy=\"13\" r=\"11\" fill=\""
      << fill << "\" stroke=\"" << stroke << "\" stroke-width=\"1.5\"" << dash
      << "/><text x=\"13\" y=\"17\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"11\" "
         "font-weight=\"bold\" fill=\"#1a1a1a\">"
      << label << "</text></svg>" << text << "</li>\n";
}

// The legend's sample node: the first of the shortest labels, which fits its circle best.
std::string_view ShortestLabel(std::string_view letters) {
  std::string_view shortest = NodeLabel(letters.front());
  for (const char letter : letters)
    if (NodeLabel(letter).size() < shortest.size()) shortest = NodeLabel(letter);
  return shortest;
}

// A dash pattern from the chart code, checked to be one, since it goes into an attribute.
bool IsDash(std::string_view dash) {
  return !dash.empty() && dash.find_first_not_of("0123456789. ") == std::string_view::npos;
}

// "c, a, 1" from "ca1".
std::string Cells(std::string_view cells) {
  std::string out;
  for (const char c : cells) {
    if (!out.empty()) out += ", ";
    out += c;
  }
  return out;
}

bool HasEmptyArgument(const ExpressionTree& tree) {
  for (const TreeNode& n : tree.nodes)
    if (n.symbol == kEmptyArgument) return true;
  return false;
}

void Winner(std::ostream& out, const WinnerView& w) {
  if (w.head < 1 || w.genes < 1 || w.chromosome.size() != static_cast<std::size_t>(w.genes * GeneLength(w.head)))
    throw LabError("the winner of seed " + std::to_string(w.seed) + " is not a chromosome of " +
                   (w.genes > 1 ? std::to_string(w.genes) + " genes of " : std::string()) + "head " +
                   std::to_string(w.head) + ": it holds " + std::to_string(w.chromosome.size()) + " symbols");
  const auto head = static_cast<std::size_t>(w.head), gene = static_cast<std::size_t>(GeneLength(w.head));
  out << "<p>The first execution in seed order that reached fitness " << kMaxFitness << ": seed " << w.seed << ", run "
      << w.run << ", generation " << w.generation << ". Chromosome ";
  if (w.genes > 1)
    out << "of " << w.genes << " genes, each a head, then <span style=\"color:#777\">tail</span>, joined by "
        << EscapeHtml(NodeLabel(w.linking)) << " in gene order";
  else out << "(head, then <span style=\"color:#777\">tail</span>)";
  out << ": <code class=\"chromosome\">";
  for (std::size_t g = 0; g < static_cast<std::size_t>(w.genes); ++g) {
    const std::string_view symbols = std::string_view(w.chromosome).substr(g * gene, gene);
    out << (g > 0 ? " " : "") << EscapeHtml(symbols.substr(0, head)) << "<span class=\"tail\">"
        << EscapeHtml(symbols.substr(head)) << "</span>";
  }
  out << "</code></p>\n";
  out << "<div class=\"winner\">\n<div class=\"tree-scroll\">\n";
  WriteTreeSvg(w.tree, out);
  out << "</div>\n<div class=\"tree-text\">\n<p>In infix form:</p>\n<code class=\"infix\">"
      << EscapeHtml(InfixExpression(w.tree)) << "</code>\n";
  const int correct = CorrectCases(w.tree, w.target);
  out << "<p class=\"check " << (correct == kCaseCount ? "ok" : "bad") << "\">" << correct << " of " << kCaseCount
      << " cases correct</p>\n<p class=\"target\">Target: " << EscapeHtml(RuleTitle(w.target))
      << "</p>\n<p>Evaluated on every fitness case by walking the tree drawn here, apart from the "
         "engine's own evaluator.</p>\n";
  if (w.simplest) {
    out << "<p class=\"simplest\">Its rule in the simplest form: <code>" << EscapeHtml(w.simplest->sum)
        << "</code>, on the cells " << EscapeHtml(w.simplest->cells.empty() ? "none" : Cells(w.simplest->cells));
    if (correct == kCaseCount)
      out << ". A winner computes its target's table, so every winner of this target has this form, however its "
             "tree differs";
    out << ".</p>\n";
  }
  out << "<ul class=\"legend\">\n";
  if (!w.functions.empty())
    LegendEntry(out, "#dbe9f6", "#08519c", "", EscapeHtml(ShortestLabel(w.functions)),
                "function: " + EscapeHtml(LegendOfSymbols(w.functions)));
  if (!w.terminals.empty())
    LegendEntry(out, "#fff2cc", "#a66f00", "", EscapeHtml(ShortestLabel(w.terminals)),
                "cell: " + EscapeHtml(LegendOfSymbols(w.terminals)));
  if (w.genes > 1)
    LegendEntry(out, kLinkingFill, kLinkingStroke, "", EscapeHtml(NodeLabel(w.linking)),
                "linking function: joins the genes, each in its frame, in gene order");
  if (HasEmptyArgument(w.tree))
    LegendEntry(out, "#ffffff", "#777777", " stroke-dasharray=\"4 3\"", "0",
                "argument read from an empty slot: the evaluator counts it as 0");
  out << "</ul>\n<p>Arguments are drawn left to right in the order the function takes them.</p>\n</div>\n</div>\n";
}

// The variant's line as its charts draw it, for a reader to find it there.
void Cue(std::ostream& out, const VariantView& v) {
  out << "<svg class=\"cue\" width=\"40\" height=\"14\" viewBox=\"0 0 40 14\" aria-hidden=\"true\"><line x1=\"1\" "
         "y1=\"7\" x2=\"39\" y2=\"7\" stroke=\""
      << v.colour << "\" stroke-width=\"2.5\"";
  if (IsDash(v.dash)) out << " stroke-dasharray=\"" << v.dash << "\"";
  out << "/>" << MarkerSvg(v.marker, 20, 7, 9, v.colour) << "</svg>";
}

// At most this many of the forms the runs ended on are listed; the count says how many there were.
constexpr std::size_t kMostForms = 5;

void LastBestForms(std::ostream& out, const std::vector<FormCount>& forms) {
  std::uint64_t runs = 0;
  for (const FormCount& f : forms) runs += f.runs;
  out << "<h3>Rules the runs ended on</h3>\n<p>The best individuals of the runs' last generations compute "
      << forms.size() << (forms.size() == 1 ? " distinct rule" : " distinct rules") << " over " << runs
      << (runs == 1 ? " run" : " runs") << ", each in its simplest form"
      << (forms.size() > kMostForms ? "; the " + std::to_string(kMostForms) + " most frequent:" : ":") << "</p>\n";
  TextTable table{{"simplest form", "cells", "literals", "runs", "share"}, {}, 0};
  for (std::size_t i = 0; i < forms.size() && i < kMostForms; ++i) {
    const FormCount& f = forms[i];
    table.rows.push_back({f.form.sum, f.form.cells.empty() ? "none" : Cells(f.form.cells),
                          std::to_string(f.form.literals), Thousands(f.runs),
                          Percent(static_cast<double>(f.runs) / static_cast<double>(runs), 1)});
  }
  Table(out, table, "forms");
}

void Variant(std::ostream& out, const VariantView& v, std::size_t index, std::size_t count) {
  out << "<section class=\"variant\" id=\"variant-" << index + 1 << "\">\n<h2>";
  if (IsColour(v.colour)) {
    out << "<span class=\"swatch\" style=\"background:" << v.colour << "\"></span>";
    if (v.marker != Marker::kNone || !v.dash.empty()) Cue(out, v);
  }
  if (count > 1) out << "Variant " << index + 1 << " of " << count << ": ";
  out << EscapeHtml(v.title) << "</h2>\n";
  Facts(out, v.settings, "settings");
  out << "<h3>Summary</h3>\n";
  Facts(out, v.figures, "summary");
  out << "<h3>Per generation</h3>\n<figure class=\"chart\">\n"
      << v.chartSvg << "</figure>\n<details>\n<summary>Per-generation table (" << EscapeHtml(v.generationsCaption)
      << ")</summary>\n";
  Table(out, v.generations, "generations");
  out << "</details>\n<h3>Winning expression</h3>\n";
  if (v.winner) Winner(out, *v.winner);
  else out << "<p class=\"none\">No run of this variant reached fitness " << kMaxFitness << ".</p>\n";
  if (!v.lastBestForms.empty()) LastBestForms(out, v.lastBestForms);
  out << "</section>\n";
}

// The diagrams are drawn a pixel a cell and shown larger, each pixel a
// square of this many, kept sharp by the page's style.
constexpr std::uint32_t kDiagramZoom = 2;

// A PNG's width and height from its header, 0 when the bytes hold none.
std::pair<std::uint32_t, std::uint32_t> PngSize(std::string_view png) {
  if (png.size() < 24 || !png.starts_with("\x89PNG\r\n\x1a\n") || png.substr(12, 4) != "IHDR") return {0, 0};
  const auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(png[at + i]);
    return value;
  };
  return {word(16), word(20)};
}

void DensityFigureBody(std::ostream& out, const DensityFigure& f) {
  if (!f.sameAs.empty() && !f.share.empty()) {
    out << "<p class=\"same\">The same rule as " << EscapeHtml(f.sameAs) << ": its diagram is shown there.</p>\n"
        << "<p class=\"share\">Rows classified: " << EscapeHtml(f.share) << ".</p>\n";
    return;
  }
  if (!f.sameAs.empty()) {
    out << "<p class=\"same\">The same rule as " << EscapeHtml(f.sameAs)
        << ": its diagram and share are shown there.</p>\n";
    return;
  }
  out << "<div class=\"density\">\n<figure><img class=\"diagram\" src=\"data:image/png;base64," << Base64(f.png)
      << "\"";
  if (const auto [width, height] = PngSize(f.png); width > 0 && height > 0)
    out << " width=\"" << width * kDiagramZoom << "\" height=\"" << height * kDiagramZoom << "\"";
  out << " alt=\"space-time diagram of " << EscapeHtml(f.rule) << "\"></figure>\n<div class=\"density-text\">\n"
      << "<p class=\"share\">Rows classified: " << EscapeHtml(f.share) << ".</p>\n";
  if (!f.misses.empty()) out << "<p class=\"misses\">" << EscapeHtml(f.misses) << ".</p>\n";
  out << "</div>\n</div>\n";
}

void Density(std::ostream& out, const DensityView& d) {
  out << "<section id=\"density\">\n<h2>Density classification</h2>\n";
  if (!d.shares.rows.empty()) {
    out << "<h3>The runs' best rules</h3>\n<p>Each run's best rule is the best individual of its last generation, "
           "measured after the run on its variant's test rows. The figures are of ranks and counts, since the "
           "shares are bounded and often of two kinds: many runs near the share of a constant rule, a few far "
           "above it.</p>\n";
    Table(out, d.shares, "density");
    for (const std::string& note : d.sharesNotes) out << "<p class=\"note\">" << EscapeHtml(note) << "</p>\n";
    if (!d.histogramSvg.empty()) out << "<figure class=\"chart share-histogram\">\n" << d.histogramSvg << "</figure>\n";
    out << "<h3>Targets and best individuals</h3>\n";
  }
  out << "<p>" << EscapeHtml(d.about) << "</p>\n<p>" << EscapeHtml(d.diagrams) << "</p>\n";
  for (const std::string& note : d.notes) out << "<p class=\"note\">" << EscapeHtml(note) << "</p>\n";
  for (const DensityGroup& g : d.groups) {
    out << "<section class=\"density-group\">\n<h3>" << EscapeHtml(g.target.title) << "</h3>\n";
    DensityFigureBody(out, g.target);
    for (const DensityFigure& best : g.bests) {
      out << "<h4>" << EscapeHtml(best.title) << "</h4>\n";
      if (!best.about.empty()) out << "<p>" << EscapeHtml(best.about) << "</p>\n";
      DensityFigureBody(out, best);
    }
    out << "</section>\n";
  }
  out << "</section>\n";
}

}  // namespace

std::string LegendOfSymbols(std::string_view letters) {
  std::string named, described;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const int row = SymbolRow(letters[i]);
    if (row == kNoSymbol || letters.substr(0, i).find(letters[i]) != std::string_view::npos) continue;
    const Symbol& s = kSymbols[static_cast<std::size_t>(row)];
    if (s.legend == s.label) named += (named.empty() ? "" : ", ") + std::string(s.label);
    else described += "; " + std::string(s.legend);
  }
  return named.empty() && !described.empty() ? described.substr(2) : named + described;
}

std::string EscapeHtml(std::string_view text) {
  // A page read with cat reaches a terminal: its bytes are made safe as a
  // message's are, and text from a file escaped where it was read is kept.
  const std::string safe = TerminalSafeText(text);
  std::string out;
  out.reserve(safe.size());
  for (const char c : safe) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

void WriteHtmlReport(const StudyView& study, std::ostream& out) {
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      << "<title>gep-lab study report</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n<main>\n"
      << "<h1>Study report</h1>\n<p class=\"lede\">The gene expression programming experiment, "
      << study.variants.size() << (study.variants.size() == 1 ? " variant" : " variants") << ".</p>\n";
  out << "<section id=\"run\">\n<h2>What was run</h2>\n";
  Facts(out, study.run, "run");
  out << "</section>\n";
  if (study.comparison) Comparison(out, *study.comparison);
  for (std::size_t i = 0; i < study.variants.size(); ++i) Variant(out, study.variants[i], i, study.variants.size());
  if (study.density) Density(out, *study.density);
  out << "</main>\n</body>\n</html>\n";
}

}  // namespace gep::lab
