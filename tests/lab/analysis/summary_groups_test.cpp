// A study of two targets, one and three genes: the variants compared within
// groups of one target, each with its own baseline, with outside figures of
// the group's target beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/rules.hpp"
#include "lab/analysis/summary_variants.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/rendering/csv.hpp"
#include "lab/settings/settings_codec.hpp"
#include "lab/study_records.hpp"

namespace gep::lab {
namespace {

constexpr auto no = std::nullopt;

// The small study's shape with the settings given, "NAME=VALUE ...".
Shape Variant(const std::string& settings) {
  Shape shape = StudyShape(10);
  std::istringstream items(settings);
  for (std::string item; items >> item;) {
    const auto equals = item.find('=');
    ReadSetting(shape, SettingNamed(item.substr(0, equals)), item.substr(equals + 1));
  }
  CompleteShape(shape, false, false);
  CheckShape(shape);
  return shape;
}

const std::string kOneGene = "genes=1";
const std::string kThreeA = "head=5 genes=3 linking=A";
const std::string kThreeO = "head=5 genes=3 linking=O";

// Each target at one gene and at three genes of either linking; gkl's three
// genes joined by O solve nothing. In settings order gkl's rule sorts first.
std::vector<ExecutionRecord> TwoTargets() {
  std::vector<ExecutionRecord> records;
  std::uint32_t seed = 1;
  for (const std::string target : {"target=classic ", "target=gkl "}) {
    const bool gkl = target == "target=gkl ";
    records.push_back(StudyExecution(seed++, Variant(target + kOneGene), {1, 2, no, no, no}));
    records.push_back(StudyExecution(seed++, Variant(target + kThreeA), {1, no, no, no, no}));
    records.push_back(
        StudyExecution(seed++, Variant(target + kThreeO),
                       gkl ? std::vector<std::optional<int>>(5) : std::vector<std::optional<int>>{0, 1, 2, 3, no}));
  }
  return records;
}

std::string ErrorOf(const VariantTallies& tallies, const SummaryDesign& design) {
  try {
    SummariseVariants(tallies, design);
  } catch (const LabError& e) {
    return e.text;
  }
  return "no error";
}

std::string TargetOf(const VariantsSummary& s, std::size_t variant) {
  return SettingText(s.variants[variant].settings, *FindSetting("target"));
}

TEST(SummaryGroups, EachTargetIsComparedWithItsOwnBaselineAndNeverWithTheOther) {
  const VariantTallies tallies = Tally(TwoTargets());
  const VariantsSummary s = SummariseVariants(tallies, {.groupBy = "target", .baseline = {}, .references = {}});
  ASSERT_EQ(s.groups.size(), 2u);
  EXPECT_EQ(s.groupBy, "target");
  const std::string gkl = "target=gkl", classic = "target=classic";
  EXPECT_EQ(s.groups[0].name, gkl);
  EXPECT_EQ(s.groups[1].name, classic);
  // Laid out group by group, in settings order within each.
  for (std::size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(s.groups[g].name);
    EXPECT_EQ(s.groups[g].variants, (std::vector<std::size_t>{3 * g, 3 * g + 1, 3 * g + 2}));
    for (const std::size_t i : s.groups[g].variants) {
      EXPECT_EQ(s.variants[i].group, g);
      EXPECT_EQ("target=" + TargetOf(s, i), s.groups[g].name);
    }
    // Its one gene, not the three of no success that sort first in gkl's group.
    EXPECT_EQ(s.variants[s.groups[g].baseline].settings.genes, 1);
  }
  EXPECT_EQ(s.variants[s.groups[0].variants[1]].summary.successfulRuns, 0u) << "the zero-success variant";
  EXPECT_EQ(s.baseline, s.groups[0].baseline);
  ASSERT_EQ(s.comparisons.size(), 4u);
  for (const VariantComparison& c : s.comparisons) {
    const std::size_t baseline = s.groups[s.variants[c.variant].group].baseline;
    EXPECT_NE(c.variant, baseline);
    EXPECT_EQ(TargetOf(s, c.variant), TargetOf(s, baseline)) << s.variants[c.variant].name;
  }

  std::ostringstream text;
  WriteVariantsSummary(Summary{}, s, text);
  const std::string out = text.str();
  EXPECT_NE(
      out.find("Variants: 6, in 2 groups by target, each in the order of their settings\n" + BaselineRule() + "\n"),
      std::string::npos)
      << out;
  const auto gklBlock =
      out.find("\nGroup target=gkl: 3 variants; the baseline is " + s.variants[s.groups[0].baseline].name + "\n");
  const auto classicBlock =
      out.find("\nGroup target=classic: 3 variants; the baseline is " + s.variants[s.groups[1].baseline].name + "\n");
  ASSERT_NE(gklBlock, std::string::npos) << out;
  ASSERT_NE(classicBlock, std::string::npos) << out;
  // Each block's comparisons name its own variants only.
  const std::string first = out.substr(gklBlock, classicBlock - gklBlock);
  const std::string second = out.substr(classicBlock);
  EXPECT_NE(first.find("Each variant against the baseline " + s.variants[s.groups[0].baseline].name + ":"),
            std::string::npos);
  for (const std::size_t i : s.groups[1].variants) EXPECT_EQ(first.find(s.variants[i].name + " "), std::string::npos);
  for (const std::size_t i : s.groups[0].variants) EXPECT_EQ(second.find(s.variants[i].name + " "), std::string::npos);
  EXPECT_NE(out.find("Caution: 4 comparisons in all, with 2 baselines;"), std::string::npos) << out;

  // The CSV: every comparison against its group's baseline, its group named.
  std::ostringstream comparisons;
  WriteComparisonCsv(s, comparisons);
  std::istringstream lines(comparisons.str());
  std::string line;
  std::getline(lines, line);
  EXPECT_TRUE(line.ends_with(",p_value,group")) << line;
  std::size_t rows = 0;
  for (; std::getline(lines, line); ++rows) {
    const std::string group = line.substr(line.rfind(',') + 1);
    const std::size_t g = group == gkl ? 0 : 1;
    EXPECT_TRUE(group == gkl || group == classic) << line;
    EXPECT_EQ(line.substr(line.find(',') + 1, s.variants[s.groups[g].baseline].name.size() + 1),
              s.variants[s.groups[g].baseline].name + ",")
        << line;
  }
  EXPECT_EQ(rows, 4u);
}

TEST(SummaryGroups, WithoutGroupingAllVariantsAreOneGroupWithOneBaseline) {
  const VariantsSummary s = SummariseVariants(Tally(TwoTargets()));
  ASSERT_EQ(s.groups.size(), 1u);
  EXPECT_EQ(s.groups[0].name, "");
  EXPECT_FALSE(s.groupBy);
  EXPECT_EQ(s.groups[0].variants.size(), 6u);
  EXPECT_EQ(s.groups[0].baseline, s.baseline);
  EXPECT_EQ(s.comparisons.size(), 5u);
  // The classic target's one gene: classic in every setting the study varies.
  EXPECT_EQ(TargetOf(s, s.baseline), "classic");
  EXPECT_EQ(s.variants[s.baseline].settings.genes, 1);
}

TEST(SummaryGroups, AGivenBaselineIsTheVariantOfThoseValuesInEachGroup) {
  const VariantTallies tallies = Tally(TwoTargets());
  const VariantsSummary s =
      SummariseVariants(tallies, {.groupBy = "target", .baseline = "genes=3 linking=O", .references = {}});
  for (const VariantGroup& g : s.groups) {
    SCOPED_TRACE(g.name);
    EXPECT_EQ(s.variants[g.baseline].settings.genes, 3);
    EXPECT_EQ(s.variants[g.baseline].settings.linking, 'O');
    EXPECT_NE(std::find(g.variants.begin(), g.variants.end(), g.baseline), g.variants.end());
  }
  std::ostringstream text;
  WriteVariantsSummary(Summary{}, s, text);
  EXPECT_NE(text.str().find("\nBaseline of each group: the variant of genes=3 linking=O\n"), std::string::npos)
      << text.str();
  // A target expression holds blanks inside its brackets, and compares as the rule it names.
  const VariantsSummary one =
      SummariseVariants(tallies, {.groupBy = {}, .baseline = "target=gkl genes=1", .references = {}});
  EXPECT_EQ(TargetOf(one, one.baseline), "gkl");
  EXPECT_EQ(one.variants[one.baseline].settings.genes, 1);
}

TEST(SummaryGroups, ABaselineOrGroupingThatDoesNotFitIsRefusedInOneLine) {
  const VariantTallies tallies = Tally(TwoTargets());
  const struct {
    std::optional<std::string> groupBy, baseline;
    std::string error;  // its start
  } cases[] = {
      {"target", "genes=2", "--baseline 'genes=2': no variant of the group target=gkl has them"},
      {"target", "genes=3",
       "--baseline 'genes=3': 2 variants of the group target=gkl have them, head=5 target=gkl genes=3 linking=A and "
       "head=5 target=gkl genes=3 linking=O; name the setting that tells them apart"},
      // A baseline of one target is in no other target's group.
      {"target", "target=gkl genes=1",
       "--baseline 'target=gkl genes=1': no variant of the group target=classic has them"},
      {no, "genes=3 linking=A", "--baseline 'genes=3 linking=A': 2 variants have them, "},
      {"target", "gens=1", "--baseline 'gens=1': unknown setting 'gens'; the settings are runs, "},
      {"target", "genes=0", "--baseline 'genes=0': genes=0 "},
      {"target", "genes", "--baseline 'genes': 'genes' is not of the form NAME=VALUE"},
      {"target", "  ", "--baseline '  ' names no setting"},
      {"target", "genes=1 genes=1", "--baseline 'genes=1 genes=1': genes is given twice"},
      {"gens", no, "--group-by gens: unknown setting 'gens'; the settings are runs, "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baseline.value_or("(none)"));
    const std::string error = ErrorOf(tallies, {.groupBy = c.groupBy, .baseline = c.baseline, .references = {}});
    EXPECT_TRUE(error.starts_with(c.error)) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

ReferenceFigure Reference(const std::string& label, const std::string& target, std::uint64_t runs,
                          std::uint64_t successes) {
  ReferenceFigure f;
  f.label = label;
  f.target = ReadTarget(target);
  f.population = 500;
  f.generations = 50;
  f.runs = runs;
  f.successes = successes;
  f.rate = static_cast<double>(successes) / static_cast<double>(runs);
  f.interval = WilsonInterval(successes, runs);
  f.effort = 1333000;
  return f;
}

TEST(SummaryGroups, OutsideFiguresStandInTheGroupOfTheirTarget) {
  const VariantTallies tallies = Tally(TwoTargets());
  const std::vector<ReferenceFigure> references = {Reference("published gkl", "gkl", 100, 26),
                                                   Reference("published classic", "classic", 1000, 678),
                                                   Reference("of no group", "parity6", 10, 1)};
  const VariantsSummary s = SummariseVariants(tallies, {.groupBy = "target", .baseline = {}, .references = references});
  EXPECT_EQ(s.references.size(), 3u);
  EXPECT_EQ(s.groups[0].references, std::vector<std::size_t>{0});
  EXPECT_EQ(s.groups[1].references, std::vector<std::size_t>{1});
  EXPECT_EQ(s.comparisons.size(), 4u) << "outside figures enter no comparison";

  const Rows classic = VariantRows(s, 1);
  ASSERT_EQ(classic.size(), 5u);  // the header, three variants, the figure
  const std::vector<std::string>& row = classic.back();
  EXPECT_EQ(row[0], "reference: published classic");
  EXPECT_EQ(row[2], "1,000");
  EXPECT_EQ(row[3], "678");
  EXPECT_EQ(row[4], "67.80%");
  EXPECT_EQ(row[5], "64.84% to 70.62%");  // Wilson: 0.67734 -+ 0.02891
  EXPECT_EQ(row[8], "1,333,000");
  std::ostringstream text;
  WriteVariantsSummary(Summary{}, s, text);
  const std::string out = text.str();
  const auto at = out.find("\nreference: published classic ");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_GT(at, out.find("\nGroup target=classic:")) << out;
  EXPECT_NE(out.find("\nreference: a figure from outside this study", at), std::string::npos) << out;
  EXPECT_EQ(out.find("of no group"), std::string::npos) << out;

  // Grouped by another setting, a group holds both targets: no figure is set beside it.
  const VariantsSummary byGenes =
      SummariseVariants(tallies, {.groupBy = "genes", .baseline = {}, .references = references});
  for (const VariantGroup& g : byGenes.groups) EXPECT_TRUE(g.references.empty()) << g.name;
  // A study of one target lists its figures even without groups.
  VariantTallies gklOnly;
  for (const auto& [shape, tally] : tallies)
    if (shape.target == ReadTarget("gkl")) gklOnly.emplace(shape, tally);
  const VariantsSummary one = SummariseVariants(gklOnly, {.groupBy = {}, .baseline = {}, .references = references});
  EXPECT_EQ(one.groups[0].references, std::vector<std::size_t>{0});
}

// Population 10 and 20 over 5 generations: budgets 50 and 100, so both are
// read at 50 evaluations, generation 4 of the one and 1 of the other.
TEST(SummaryGroups, RatesAtTheLeastBudgetOfTheGroup) {
  const Shape small = StudyShape(10), large = StudyShape(20);
  const VariantsSummary s = SummariseVariants(
      Tally({StudyExecution(1, small, {0, 3, no, no, no}), StudyExecution(1, large, {0, 1, 2, 4, no})}));
  ASSERT_EQ(s.groups.size(), 1u);
  EXPECT_EQ(s.groups[0].equalEvaluations, 50u);
  ASSERT_TRUE(s.variants[0].atEqualEvaluations);
  ASSERT_TRUE(s.variants[1].atEqualEvaluations);
  EXPECT_EQ(s.variants[0].atEqualEvaluations->successes, 2u) << "its whole budget";
  EXPECT_EQ(s.variants[1].atEqualEvaluations->successes, 2u) << "by generation 1";
  EXPECT_EQ(s.variants[1].summary.successfulRuns, 4u);
  EXPECT_EQ(VariantRows(s).front()[11], "rate at 50 evaluations");
  EXPECT_EQ(VariantRows(s)[2][11], "40.00%");
  EXPECT_EQ(s.variants[0].effortCurve.size(), 5u);
}

}  // namespace
}  // namespace gep::lab
