// The computational effort of every variant, a classic sweep's included, and
// the mark of an effort whose minimum lies at the end of the generations run,
// on small studies worked out by hand.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "lab/analysis/csv_columns.hpp"
#include "lab/analysis/variant_statistics.hpp"
#include "lab/record_lines.hpp"
#include "lab/run_lab.hpp"
#include "lab/study_records.hpp"
#include "support/files.hpp"
#include "support/temp_files_test.hpp"

namespace gep::lab {
namespace {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

constexpr auto no = std::nullopt;

// Population 10, 5 generations (the last is 4), two executions of 5 runs:
// 10 runs whose first successes are given. E(g) = 10 (g + 1) R(g), with
// R(g) = ceil(ln 0.01 / ln(1 - P(g))).
struct Case {
  const char* name;
  std::vector<std::optional<int>> firsts;
  const char* effort;  // the summary's line
  bool atEnd;
};

const Case kCases[] = {
    // P = 0.1, 0.1, 0.2, 0.4 from generation 1: R = 44, 44, 21, 10; E = 880, 1320, 840, 500. The least
    // lies at the last generation.
    {"least at the last generation",
     {1, 3, 4, 4, no, no, no, no, no, no},
     "Computational effort: 500 individuals, reached at generation 4 (10 runs); at the end of the generations "
     "run, so the minimum may lie beyond them",
     true},
    // P(3) = 0.9: R = 2, E = 80; generation 4 adds nothing, E = 100. One generation more needing one run
    // fewer would cost 10 x 6 x 1 = 60 < 80.
    {"least one generation before the end",
     {3, 3, 3, 3, 3, 3, 3, 3, 3, no},
     "Computational effort: 80 individuals, reached at generation 3 (2 runs); at the end of the generations run, "
     "so the minimum may lie beyond them",
     true},
    // P(3) = 1: R = 1, E = 40. No run fewer is possible, so one generation before the end is not the end.
    {"certain one generation before the end",
     {3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
     "Computational effort: 40 individuals, reached at generation 3 (1 run)",
     false},
    // P(3) = 0.8: R = 3, E = 120; generation 4 adds nothing, E = 150. One generation more needing one run
    // fewer would cost 10 x 6 x 2 = 120: not below the least, so nothing lies beyond.
    {"one generation before the end, beyond it only as much",
     {3, 3, 3, 3, 3, 3, 3, 3, no, no},
     "Computational effort: 120 individuals, reached at generation 3 (3 runs)",
     false},
    // P(1) = 0.5 and no more: R = 7, E = 140 at generation 1; 10 x 6 x 6 = 360 would not go below it.
    {"least early",
     {1, 1, 1, 1, 1, no, no, no, no, no},
     "Computational effort: 140 individuals, reached at generation 1 (7 runs)",
     false},
    // A run that is solved when it starts needs one run of one generation: nothing lies beyond.
    {"certain at once",
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     "Computational effort: 10 individuals, reached at generation 0 (1 run)",
     false},
};

class SummaryEffortTest : public test_support::TempFilesTest {
 protected:
};

TEST_F(SummaryEffortTest, MarksALeastEffortAtTheEndOfTheGenerationsRun) {
  const Shape shape = StudyShape(10);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::optional<int>> first(c.firsts.begin(), c.firsts.begin() + 5);
    const std::vector<std::optional<int>> second(c.firsts.begin() + 5, c.firsts.end());
    const std::string input =
        Write("one.jsonl", StudyLines({StudyExecution(1, shape, first), StudyExecution(2, shape, second)}));

    // One variant: the line of the summary.
    const LabResult one = RunLabWith({"summary", input});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(LineStarting(one.out, "Computational effort: "), c.effort) << one.out;

    // Beside the classic (no run solved there): the table's mark, its note and the CSV's column.
    const std::string both =
        Write("both.jsonl", StudyLines({StudyExecution(1, shape, first), StudyExecution(2, shape, second)}) +
                                ToJsonLine(SolvedRecord(1, false)) + "\n");
    const LabResult r = RunLabWith({"summary", both, "--csv", dir_.File("t.csv")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string row = LineStarting(r.out, "runs=5 ");
    const std::string generation = std::string(c.effort).substr(std::string(c.effort).find("generation ") + 11, 1);
    EXPECT_NE(row.find("  " + generation + (c.atEnd ? "*" : " ")), std::string::npos) << row;
    EXPECT_EQ(r.out.find("\n* The effort is least at the end of the generations run") != std::string::npos, c.atEnd)
        << r.out;
    const std::string variants = ReadFile(dir_.File("t-variants.csv"));
    const std::string header = variants.substr(0, variants.find('\n'));
    EXPECT_NE(header.find(",effort_runs,effort_at_budget_end,"), std::string::npos) << header;
    // The mark, then no CPU time, recorded by none of 2 executions.
    const std::string name = LineStarting(variants, "runs=5 ").substr(0, LineStarting(variants, "runs=5 ").find(','));
    EXPECT_EQ(CsvField(variants, name, "effort_at_budget_end"), c.atEnd ? "true" : "false") << variants;
    EXPECT_EQ(CsvField(variants, name, "cpu_seconds_median"), "") << variants;
    EXPECT_EQ(CsvField(variants, name, "cpu_executions"), "0") << variants;
  }
}

// A sweep of the classic settings alone states its effort too. Run 1 of 100
// first succeeds at generation 2: P = 0.01 from there, R = ceil(458.2) = 459,
// least at generation 2: 100 x 3 x 459.
TEST_F(SummaryEffortTest, AClassicSweepStatesItsEffort) {
  const LabResult r = RunLabWith({"summary", Write("classic.jsonl", ToJsonLine(SolvedRecord(1)) + "\n")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Generation of first success: mean 2.00, median 2.0\n"
                       "Computational effort: 137,700 individuals, reached at generation 2 (459 runs)\n"
                       "Effort's 95% interval: 45,600 to inf (bootstrap of the runs, 2,000 resamples)\n"
                       "CPU time per execution: not recorded\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Settings:"), std::string::npos);

  const LabResult none = RunLabWith({"summary", Write("none.jsonl", ToJsonLine(SolvedRecord(1, false)) + "\n")});
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_NE(none.out.find("Computational effort: inf, no run succeeded\n"), std::string::npos) << none.out;
}

TEST(MinimumEffort, KnowsWhenItsLeastLiesAtTheEnd) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MinimumEffort(CumulativeSuccessCurve(c.firsts, 5), 10).atBudgetEnd, c.atEnd);
  }
  // No success at all: no effort, and nothing at the end.
  const std::vector<std::optional<int>> none(4);
  EXPECT_FALSE(MinimumEffort(CumulativeSuccessCurve(none, 5), 10).atBudgetEnd);
}

}  // namespace
}  // namespace gep::lab
