// The comparison of a grouped study and the parts of a variant's section
// that come from its records' rules, drawn from views made by hand.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/target_rule.hpp"
#include "lab/record_lines.hpp"
#include "lab/rendering/html_report.hpp"

namespace gep::lab {
namespace {

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string Page(const StudyView& view) {
  std::ostringstream out;
  WriteHtmlReport(view, out);
  return out.str();
}

GroupView Group(const std::string& name, const std::string& baseline, std::size_t references) {
  GroupView g;
  g.name = name;
  g.baseline = baseline;
  g.variants = {
      {"variant", "rate", "effort"}, {{baseline, "6.78%", "1,234,567"}, {name + " other", "12.00%", "inf"}}, 0};
  for (std::size_t r = 0; r < references; ++r) g.variants.rows.push_back({"published " + name, "26.00%", "-"});
  g.variants.referenceRows = references;
  g.heading = "Each variant of " + name + " against " + baseline;
  g.comparisons = {{"variant", "difference"}, {{name + " other", "+5.22"}}, 0};
  return g;
}

StudyView GroupedView() {
  StudyView view;
  ComparisonView c;
  c.groups = {Group("target=classic", "population=50", 1), Group("target=majority", "population=70", 0)};
  c.caution = "Caution";
  c.chartSvg = "<svg></svg>";
  view.comparison = c;
  return view;
}

// One block per group, in order: its heading naming the group and its
// baseline, its variants, its comparisons; nothing of one group in another's.
TEST(GroupedPage, OneBlockPerGroupInOrder) {
  const std::string page = Page(GroupedView());
  const std::size_t first = page.find("<section class=\"group\" id=\"group-1\">");
  const std::size_t second = page.find("<section class=\"group\" id=\"group-2\">");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  ASSERT_LT(first, second);
  const std::string one = page.substr(first, second - first);
  const std::string two = page.substr(second, page.find("</section>", second) - second);
  EXPECT_NE(one.find("<h3>Group target=classic, against its baseline population=50</h3>"), std::string::npos);
  EXPECT_NE(two.find("<h3>Group target=majority, against its baseline population=70</h3>"), std::string::npos);
  for (const auto& [block, name, other] :
       {std::tuple{one, "target=classic", "target=majority"}, std::tuple{two, "target=majority", "target=classic"}}) {
    EXPECT_EQ(Count(block, "<table class=\"numbers variants\">"), 1u);
    EXPECT_EQ(Count(block, "<table class=\"numbers comparisons\">"), 1u);
    EXPECT_LT(block.find("numbers variants"), block.find("numbers comparisons"));
    EXPECT_NE(block.find(std::string("<td>") + name + " other</td>"), std::string::npos);
    EXPECT_EQ(block.find(std::string("<td>") + other), std::string::npos);
  }
  EXPECT_NE(one.find("<td>6.78%</td><td>1,234,567</td>"), std::string::npos);
}

// Outside figures stand apart from the study's rows: a class that sets them
// in italics and labels them, and a note on what they are; a group without
// them has neither.
TEST(GroupedPage, OutsideFiguresAreMarkedAsNotOfTheStudy) {
  const std::string page = Page(GroupedView());
  const std::size_t second = page.find("id=\"group-2\"");
  const std::string one = page.substr(0, second), two = page.substr(second);
  EXPECT_EQ(Count(one, "<tr class=\"reference\""), 1u);
  EXPECT_NE(one.find("<tr class=\"reference\" title=\"an outside figure, not of this study\"><td>published "
                     "target=classic</td>"),
            std::string::npos);
  EXPECT_LT(one.find("<td>target=classic other</td>"), one.find("<tr class=\"reference\""))
      << "after the study's own rows";
  EXPECT_NE(one.find("figures from outside this study"), std::string::npos);
  EXPECT_EQ(Count(two, "<tr class=\"reference\""), 0u);
  EXPECT_EQ(two.find("figures from outside this study"), std::string::npos);
  EXPECT_NE(page.find("tr.reference td { font-style: italic;"), std::string::npos);
}

VariantView Variant() {
  VariantView v;
  v.title = "population=50";
  v.colour = "#e69f00";
  return v;
}

// A variant past the palette shows its dash and marker beside its title, as
// the charts draw it; one in a plain colour shows its swatch alone, and a
// dash that is not one never reaches the page.
TEST(GroupedPage, TheTitleShowsTheVariantsCue) {
  StudyView view;
  view.variants = {Variant(), Variant(), Variant()};
  view.variants[1].dash = "9 4";
  view.variants[1].marker = Marker::kSquare;
  view.variants[2].dash = "9\" onload=\"x";
  view.variants[2].marker = Marker::kCross;
  const std::string page = Page(view);
  std::vector<std::string> headings;
  for (auto at = page.find("<h2><span class=\"swatch\""); at != std::string::npos;
       at = page.find("<h2><span class=\"swatch\"", at + 1))
    headings.push_back(page.substr(at, page.find("</h2>", at) - at));
  ASSERT_EQ(headings.size(), 3u);
  EXPECT_EQ(headings[0].find("class=\"cue\""), std::string::npos);
  EXPECT_NE(headings[1].find("<svg class=\"cue\""), std::string::npos);
  EXPECT_NE(headings[1].find("stroke-dasharray=\"9 4\""), std::string::npos);
  EXPECT_NE(headings[1].find("<polygon class=\"marker square"), std::string::npos);
  EXPECT_NE(headings[2].find("<path class=\"marker cross"), std::string::npos);
  EXPECT_EQ(headings[2].find("onload"), std::string::npos);
}

SimplestForm Form(const std::string& sum, int literals, const std::string& cells) { return {sum, 1, literals, cells}; }

// The rules the runs ended on: how many distinct ones over how many runs,
// the most frequent few with their counts and shares.
TEST(GroupedPage, TheRulesTheRunsEndedOnAreCountedAndTheMostFrequentListed) {
  StudyView view;
  view.variants = {Variant()};
  std::vector<FormCount>& forms = view.variants[0].lastBestForms;
  forms.push_back({Form("(c AND NOT a) OR b", 3, "cba"), 1200});
  forms.push_back({Form("c", 1, "c"), 400});
  for (int i = 0; i < 5; ++i) forms.push_back({Form("a" + std::to_string(i), 1, "a"), 80});
  const std::string page = Page(view);
  EXPECT_NE(page.find("compute 7 distinct rules over 2000 runs, each in its simplest form; the 5 most frequent:"),
            std::string::npos);
  const std::size_t table = page.find("<table class=\"numbers forms\">");
  ASSERT_NE(table, std::string::npos);
  const std::string rows = page.substr(table, page.find("</table>", table) - table);
  EXPECT_EQ(Count(rows, "<tr><td>"), 5u);
  EXPECT_NE(rows.find("<tr><td>(c AND NOT a) OR b</td><td>c, b, a</td><td>3</td><td>1,200</td><td>60.0%</td></tr>"),
            std::string::npos);
  EXPECT_EQ(rows.find("<td>a3</td>"), std::string::npos) << "only the first five";
  // With none recorded, no such part.
  view.variants[0].lastBestForms.clear();
  EXPECT_EQ(Page(view).find("Rules the runs ended on"), std::string::npos);
}

// The winner's rule in its simplest form and the cells it reads; a winner
// that solves its target says every winner of that target shares the form.
TEST(GroupedPage, TheWinnerShowsItsSimplestForm) {
  StudyView view;
  view.variants = {Variant()};
  WinnerView w;
  w.chromosome = kSolution;
  w.head = 15;
  w.genes = 1;
  w.linking = 'A';
  w.functions = "AONI";
  w.terminals = "cua13";
  w.target = kClassicRule;
  w.tree = BuildExpressionTree(kSolution, 15, "AOONIIcuau1u3", 1, 'A');
  w.simplest = Form("(u AND c) OR (3 AND NOT u AND c)", 5, "cau13");
  view.variants[0].winner = w;
  std::string page = Page(view);
  EXPECT_NE(page.find("Its rule in the simplest form: <code>(u AND c) OR (3 AND NOT u AND c)</code>, on the cells "
                      "c, a, u, 1, 3. A winner computes its target's table, so every winner"),
            std::string::npos);
  view.variants[0].winner->target = RuleOf([](int) { return false; });
  page = Page(view);
  EXPECT_NE(page.find("on the cells c, a, u, 1, 3.</p>"), std::string::npos) << "not a winner of this target";
}

}  // namespace
}  // namespace gep::lab
