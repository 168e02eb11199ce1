// The report of a study of variants compares them as summary does: its
// tables, the comparison chart, each variant in one colour everywhere and
// every variant's chart on the same axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/target_rule.hpp"
#include "lab/record_lines.hpp"
#include "lab/rendering/variant_looks.hpp"
#include "lab/run_lab.hpp"
#include "lab/study_records.hpp"
#include "support/files.hpp"

namespace gep::lab {
namespace {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

constexpr auto no = std::nullopt;

// The texts of the elements of class `cls` in `svg`, in order.
std::vector<std::string> Texts(const std::string& svg, const std::string& cls) {
  std::vector<std::string> texts;
  const std::string mark = "class=\"" + cls + "\"";
  for (auto at = svg.find(mark); at != std::string::npos; at = svg.find(mark, at + 1)) {
    const auto open = svg.find('>', at) + 1;
    texts.push_back(svg.substr(open, svg.find('<', open) - open));
  }
  return texts;
}

// The sections of the page, one per variant.
std::vector<std::string> Sections(const std::string& html) {
  std::vector<std::string> sections;
  for (auto at = html.find("<section class=\"variant\""); at != std::string::npos;
       at = html.find("<section class=\"variant\"", at + 1))
    sections.push_back(html.substr(at, html.find("</section>", at) - at));
  return sections;
}

std::string StrokeOf(const std::string& svg, const std::string& cls) {
  const auto at = svg.find("class=\"" + cls + "\"");
  if (at == std::string::npos) return "none";
  const auto stroke = svg.find("stroke=\"", at) + 8;
  return svg.substr(stroke, 7);
}

// A variant of 5 runs of 5 generations at population 10 against a classic
// execution: the small one solves 3 of 10 runs, the classic one 1 of 100.
TEST(ReportCompares, CarriesTheComparisonAndDrawsEveryVariantAlike) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  const Shape small = StudyShape(10, 7);
  const std::string input = dir.File("study.jsonl");
  WriteFile(input, StudyLines({StudyExecution(1, small, {1, 2, no, no, no}, 0.1),
                               StudyExecution(2, small, {4, no, no, no, no}, 0.3)}) +
                       ToJsonLine(SolvedRecord(1)) + "\n");
  const LabResult r = RunLabWith({"report", input, "--html", dir.File("r.html")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string html = ReadFile(dir.File("r.html"));
  const LabResult summary = RunLabWith({"summary", input});
  ASSERT_EQ(summary.status, 0) << summary.err;

  // The comparison table: 3 of 10 against 1 of 100, as the summary gives it.
  const std::string name = "runs=5 generations=5 population=10 head=7 recombinations=10";
  ASSERT_NE(html.find("<table class=\"numbers comparisons\">"), std::string::npos);
  const auto row = summary.out.find("\n" + name + "  ", summary.out.find("difference"));
  ASSERT_NE(row, std::string::npos) << summary.out;
  const std::string difference = summary.out.substr(row + name.size() + 1);
  EXPECT_NE(html.find("<td>" + name + "</td><td>+29.00</td>"), std::string::npos) << difference;
  EXPECT_NE(difference.find("+29.00"), std::string::npos) << difference;
  EXPECT_NE(html.find("Caution: 1 comparison with one baseline"), std::string::npos);
  EXPECT_NE(html.find("<table class=\"numbers variants\">"), std::string::npos);
  EXPECT_NE(html.find("<td>0.200 s</td>"), std::string::npos) << "the small variant's median CPU time";
  // Effort of the small variant: P = 0.1, 0.2, 0.2, 0.3 from generation 1, R = 44, 21, 21, 13, E = 880,
  // 630, 840, 650: least at generation 2, and 10 x 6 x 20 would not go below it.
  EXPECT_NE(html.find("<td>630</td><td>210 to inf</td><td>2</td>"), std::string::npos);
  EXPECT_NE(html.find("630 individuals, reached at generation 2 (21 runs)</td>"), std::string::npos);
  EXPECT_NE(html.find("Computational effort</th><td>137,700 individuals"), std::string::npos) << "the classic's";
  EXPECT_NE(html.find("Confounded: the population and head vary"), std::string::npos);

  // The comparison chart: by generation and by evaluations, 10 x 5 = 50 and 100 x 100 = 10,000 at most.
  const auto chart =
      html.find("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"", html.find("id=\"comparison\""));
  ASSERT_NE(chart, std::string::npos);
  const std::string comparison = html.substr(chart, html.find("</svg>", chart) - chart);
  EXPECT_NE(comparison.find("class=\"solved-by-generation\""), std::string::npos);
  EXPECT_NE(comparison.find("class=\"solved-by-evaluations\""), std::string::npos);
  const std::vector<std::string> evaluations = Texts(comparison, "x-tick evaluations");
  ASSERT_FALSE(evaluations.empty());
  EXPECT_EQ(evaluations.back(), "10,000");

  // Both variants' charts on the same axes, each in its colour, the classic in the classic's.
  const std::vector<std::string> sections = Sections(html);
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_NE(sections[0].find(name + "</h2>"), std::string::npos);
  EXPECT_NE(sections[1].find("classic (baseline)</h2>"), std::string::npos);
  EXPECT_EQ(Texts(sections[0], "x-tick"), Texts(sections[1], "x-tick"));
  EXPECT_EQ(Texts(sections[0], "y-tick"), Texts(sections[1], "y-tick"));
  EXPECT_EQ(Texts(sections[1], "x-tick").back(), "99") << "the longest variant's generations";
  EXPECT_EQ(StrokeOf(sections[1], "solved"), kClassicColour);
  const std::string smallColour = StrokeOf(sections[0], "solved");
  EXPECT_NE(smallColour, kClassicColour);
  EXPECT_NE(sections[0].find("class=\"swatch\" style=\"background:" + smallColour), std::string::npos);
  // ... and in the comparison chart: the curve named after each variant in its colour.
  for (const auto& [variant, colour] :
       {std::pair{name, smallColour}, std::pair{std::string("classic"), std::string(kClassicColour)}}) {
    const auto title = comparison.find("<title>" + variant + "</title>");
    ASSERT_NE(title, std::string::npos) << variant;
    const auto curve = comparison.rfind("<polyline", title);
    EXPECT_NE(comparison.substr(curve, title - curve).find("stroke=\"" + colour + "\""), std::string::npos) << variant;
  }
}

// Two targets of two populations each, grouped by target: a block per
// group, each against its own baseline and holding only its own variants;
// an outside figure of one target stands in that group's table, marked, and
// as a tagged mark in its panel by evaluations.
TEST(ReportCompares, GroupsEachAgainstItsOwnBaseline) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  std::vector<ExecutionRecord> records;
  for (const char* target : {"classic", "gkl"}) {
    for (const int population : {10, 20}) {
      Shape shape = StudyShape(population);
      shape.target = FindNamedRule(target)->rule;
      records.push_back(StudyExecution(1, shape, {1, 2, no, no, no}));
      records.push_back(StudyExecution(2, shape, {population == 10 ? 4 : 0, no, no, no, no}));
    }
  }
  const std::string input = dir.File("study.jsonl");
  WriteFile(input, StudyLines(records));
  const std::string reference = dir.File("published.csv");
  WriteFile(reference,
            "label,target,population,generations,runs,successes,rate,effort\n"
            "published run,gkl,10,5,100,,26%,\n");
  const LabResult r =
      RunLabWith({"report", input, "--group-by", "target", "--reference", reference, "--html", dir.File("r.html")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string html = ReadFile(dir.File("r.html"));

  std::vector<std::string> groups;
  for (auto at = html.find("<section class=\"group\""); at != std::string::npos;
       at = html.find("<section class=\"group\"", at + 1))
    groups.push_back(html.substr(at, html.find("</section>", at) - at));
  ASSERT_EQ(groups.size(), 2u);
  for (std::size_t g = 0; g < 2; ++g) {
    // In the order of their settings: gkl's table sorts before the classic one's.
    const std::string own = g == 0 ? "gkl" : "classic", other = g == 0 ? "classic" : "gkl";
    SCOPED_TRACE(own);
    EXPECT_NE(groups[g].find("<h3>Group target=" + own + ", against its baseline population="), std::string::npos);
    EXPECT_NE(groups[g].find("<td>population=10 target=" + own + "</td>"), std::string::npos);
    EXPECT_NE(groups[g].find("<td>population=20 target=" + own + "</td>"), std::string::npos);
    EXPECT_EQ(groups[g].find("target=" + other + "</td>"), std::string::npos);
    // Two variants: one comparison, with the other variant of the group.
    const std::size_t comparisons = groups[g].find("<table class=\"numbers comparisons\">");
    ASSERT_NE(comparisons, std::string::npos);
    const std::string rows = groups[g].substr(comparisons);
    std::size_t count = 0;
    for (auto at = rows.find("<tr><td>"); at != std::string::npos; at = rows.find("<tr><td>", at + 1)) ++count;
    EXPECT_EQ(count, 1u);
  }
  EXPECT_EQ(groups[1].find("class=\"reference\""), std::string::npos);
  EXPECT_NE(groups[0].find("<tr class=\"reference\""), std::string::npos);
  EXPECT_NE(groups[0].find("published run"), std::string::npos);
  EXPECT_NE(groups[0].find("26.00%"), std::string::npos);

  // The chart: a pair of panels per group, the outside figure's mark in the
  // first group's panel by evaluations only.
  const auto chart = html.find("<svg", html.find("<figure class=\"chart comparison\">"));
  const std::string comparison = html.substr(chart, html.find("</svg>", chart) - chart);
  const auto second = comparison.find(">target=classic, baseline ");
  ASSERT_NE(second, std::string::npos);
  const std::string first = comparison.substr(0, second);
  EXPECT_NE(first.find("class=\"reference-mark\"", first.find("class=\"solved-by-evaluations\"")), std::string::npos);
  EXPECT_EQ(first.find("reference-mark"), first.rfind("reference-mark")) << "one mark";
  EXPECT_EQ(comparison.substr(second, comparison.find("class=\"legend\"") - second).find("reference-mark"),
            std::string::npos);
  EXPECT_NE(comparison.find("R1: published run"), std::string::npos);
  // Each variant's effort with its bootstrap interval, unbounded above with
  // so few runs solved.
  EXPECT_NE(html.find("Effort&#39;s 95% bootstrap interval</th><td>210 to inf (2,000 resamples of the runs)"),
            std::string::npos);
  // Runs solved in each variant: an effort by generation for each.
  EXPECT_NE(html.find("<figure class=\"chart effort\">"), std::string::npos);
}

}  // namespace
}  // namespace gep::lab
