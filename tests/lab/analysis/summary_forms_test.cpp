// The rules the runs ended on, counted by their simplest forms, from records
// that carry the runs' last bests.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/rules.hpp"
#include "lab/analysis/summary_variants.hpp"
#include "lab/records/chromosome_rule.hpp"
#include "lab/run_lab.hpp"
#include "lab/study_records.hpp"
#include "support/temp_files_test.hpp"

namespace gep::lab {
namespace {

constexpr auto no = std::nullopt;

// A chromosome of `shape` whose every gene is the one terminal `cell`.
std::string OnlyCell(const Shape& shape, char cell) {
  return std::string(static_cast<std::size_t>(GeneLength(shape.head) * shape.genes), cell);
}

// Each run's last best: the solution when it succeeded, else `unsolved[i]`'s cell.
ExecutionRecord WithLastBests(ExecutionRecord record, const Shape& shape, const std::string& unsolved) {
  std::size_t next = 0;
  for (RunRecord& run : record.runs) {
    const std::string chromosome = run.firstSuccess ? SolutionFor(shape) : OnlyCell(shape, unsolved.at(next++));
    run.lastBest = RunIndividual{shape.generations - 1, chromosome, ""};
  }
  return record;
}

TEST(SummaryForms, CountsTheRunsOfEachSimplestFormMostFirst) {
  const Shape shape = StudyShape(10);
  // 10 runs: 2 solved, 5 ending on u, 2 on a and 1 on c.
  const VariantTallies tallies = Tally({WithLastBests(StudyExecution(1, shape, {1, 2, no, no, no}), shape, "acu"),
                                        WithLastBests(StudyExecution(2, shape, {no, no, no, no, no}), shape, "uuuau")});
  const VariantsSummary s = SummariseVariants(tallies);
  const auto& forms = s.variants.front().simplestForms;
  ASSERT_EQ(forms.size(), 4u);
  EXPECT_EQ(forms[0].first.sum, "u");
  EXPECT_EQ(forms[0].second, 5u);
  // a and the solution, 2 runs each: the shorter form first.
  EXPECT_EQ(forms[1].first.sum, "a");
  EXPECT_EQ(forms[1].second, 2u);
  EXPECT_EQ(forms[2].first.sum, SimplestFormOf(shape.target).sum);
  EXPECT_EQ(forms[2].second, 2u);
  EXPECT_EQ(forms[3].first.sum, "c");
  EXPECT_EQ(forms[3].second, 1u);
  EXPECT_EQ(tallies.begin()->second.lastBestRules.size(), 4u);

  std::ostringstream text;
  WriteSingleVariant(s.variants.front(), text);
  EXPECT_NE(text.str().find("\nThe solution in its simplest form: " + SimplestFormOf(shape.target).sum +
                            "\nLast bests of the runs: 4 distinct rules in the simplest form; the most frequent, of 5 "
                            "runs: u\n"),
            std::string::npos)
      << text.str();
}

TEST(SummaryForms, RecordsWithoutLastBestsShowNone) {
  const Shape shape = StudyShape(10), other = StudyShape(20);
  const VariantTallies tallies = Tally({StudyExecution(1, shape, {1, no, no, no, no}),
                                        WithLastBests(StudyExecution(1, other, {no, no, no, no, no}), other, "uuuuu")});
  const VariantsSummary s = SummariseVariants(tallies);
  ASSERT_EQ(s.variants.size(), 2u);
  EXPECT_TRUE(s.variants[0].simplestForms.empty());
  const Rows rows = VariantRows(s);
  ASSERT_EQ(rows.front()[12], "distinct forms");
  EXPECT_EQ(rows[1][12], "-");
  EXPECT_EQ(rows[2][12], "1");
  std::ostringstream text;
  WriteSingleVariant(s.variants[0], text);
  EXPECT_EQ(text.str().find("simplest form"), std::string::npos) << text.str();
}

class SummaryFormsFile : public test_support::TempFilesTest {};

// Records as a sweep of version 2 writes them, read back from their file: 2
// runs solved, 3 ending on the one chromosome that scores 104.
TEST_F(SummaryFormsFile, ASummaryOfRecordsWithTheRunsIndividualsCountsTheirForms) {
  const Shape shape = StudyShape(10);
  const std::string input =
      Write("v2.jsonl", StudyLines({StudyExecutionWithIndividuals(1, shape, {1, 2, no, no, no})}));
  const LabResult r = RunLabWith({"summary", input});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string ended = SimplestFormOf(RuleOfChromosome(ChromosomeScoring(104, shape), shape)).sum;
  EXPECT_NE(r.out.find("\nThe solution in its simplest form: " + SimplestFormOf(shape.target).sum +
                       "\nLast bests of the runs: 2 distinct rules in the simplest form; the most frequent, of 3 "
                       "runs: " +
                       ended + "\n"),
            std::string::npos)
      << r.out;
  // Beside an old record of another variant: its count, and "-" for the one that carries none.
  const std::string both = Write("both.jsonl", StudyLines({StudyExecutionWithIndividuals(1, shape, {1, 2, no, no, no}),
                                                           StudyExecution(1, StudyShape(20), {1, no, no, no, no})}));
  const LabResult mixed = RunLabWith({"summary", both});
  ASSERT_EQ(mixed.status, 0) << mixed.err;
  // The last three columns: distinct forms, median CPU, seeds.
  EXPECT_TRUE(LineStarting(mixed.out, "runs=5 generations=5 population=10 ").ends_with("  2           -  1"))
      << mixed.out;
  EXPECT_TRUE(LineStarting(mixed.out, "runs=5 generations=5 population=20 ").ends_with("  -           -  1"))
      << mixed.out;
  EXPECT_NE(mixed.out.find(" Distinct forms: "), std::string::npos) << mixed.out;
}

}  // namespace
}  // namespace gep::lab
