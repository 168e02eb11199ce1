// A real sweep of the density task through the command line: its records
// read back, checked and summarised; the same bytes for any number of jobs
// and on every processor path; and each run's best rule measured again from
// its hex alone, as `gep-lab automaton` does, giving the recorded count.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/rules.hpp"
#include "lab/records/record_file.hpp"
#include "lab/run_lab.hpp"
#include "lab/running/density_measurement.hpp"
#include "lab/without_times.hpp"
#include "support/files.hpp"
#include "support/kernel_paths.hpp"

namespace gep::lab {
namespace {

using test_support::ReadFile;
using test_support::TempDir;

// Small enough to run in a moment; fewer rows a generation than 128, so no
// run can succeed, and steps left to the default of twice the cells.
const std::vector<std::string> kSettings = {"fitness=density", "runs=2",  "generations=5", "population=30",
                                            "cells=21",        "rows=64", "test_rows=500", "recombinations=10"};

std::vector<std::string> SweepArguments(const std::string& output, int jobs) {
  std::vector<std::string> args = {"sweep", "--seeds", "1-2", "--jobs", std::to_string(jobs), "--output", output};
  for (const std::string& setting : kSettings) args.insert(args.end(), {"--set", setting});
  return args;
}

std::vector<ExecutionRecord> ReadRecords(const std::string& text) {
  std::vector<ExecutionRecord> records;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) records.push_back(ReadRecordLine(line));
  return records;
}

// A program computing `rule` from its table alone, apart from any chromosome:
// a tree of IF on the cells c to 3 in turn, the rule's outputs at its leaves.
WordProgram ProgramOfTable(const Rule& rule) {
  WordProgram program;
  program.steps.push_back({'N', {kZeroArgument}});  // the constant 1
  const auto add = [&](WordStep step) {
    program.steps.push_back(step);
    return static_cast<WordArgument>(kFirstResult + program.steps.size() - 1);
  };
  const auto node = [&](const auto& self, int cell, int pattern) -> WordArgument {
    if (cell == kCellCount) return rule.Output(pattern) ? kFirstResult : kZeroArgument;
    const WordArgument one = self(self, cell + 1, 2 * pattern + 1), zero = self(self, cell + 1, 2 * pattern);
    return one == zero ? one : add({'I', {static_cast<WordArgument>(cell), one, zero}});
  };
  program.root = node(node, 0, 0);
  return program;
}

class DensitySweep : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.Valid()); }
  TempDir dir_;
};

TEST_F(DensitySweep, IsReadBackCheckedAndSummarisedTheSameForAnyNumberOfJobs) {
  const std::string one = dir_.File("one.jsonl"), two = dir_.File("two.jsonl");
  const LabResult sweep = RunLabWith(SweepArguments(one, 1));
  ASSERT_EQ(sweep.status, 0) << sweep.err;
  ASSERT_EQ(RunLabWith(SweepArguments(two, 2)).status, 0);
  const std::string lines = ReadFile(one);
  EXPECT_EQ(WithoutTimes(ReadFile(two)), WithoutTimes(lines));

  const std::vector<ExecutionRecord> records = ReadRecords(lines);  // every check of a reader
  ASSERT_EQ(records.size(), 2u);
  for (const ExecutionRecord& record : records) {
    ASSERT_TRUE(record.settings);
    EXPECT_EQ(record.settings->fitness, FitnessKind::kDensity);
    EXPECT_EQ(record.successfulRuns, 0);
    ASSERT_EQ(record.runs.size(), 2u);
    for (const RunRecord& run : record.runs) {
      ASSERT_TRUE(run.bestRule);
      EXPECT_EQ(run.bestRule->rows, 500);
      EXPECT_GT(run.bestRule->classified, 0);
    }
  }

  const LabResult summary = RunLabWith({"summary", one});
  EXPECT_EQ(summary.status, 0) << summary.err;
  EXPECT_EQ(summary.err, "");
  EXPECT_NE(summary.out.find("Executions: 2\nRuns: 4\n"), std::string::npos) << summary.out;
}

// The recorded count is what measuring the hex again gives: the test rows of
// the execution's seed, binomial, with the settings' cells and steps.
TEST_F(DensitySweep, EachBestRuleMeasuredAgainOnEveryPathGivesTheRecordedCount) {
  const std::string output = dir_.File("s.jsonl");
  ASSERT_EQ(RunLabWith(SweepArguments(output, 1)).status, 0);
  const std::vector<ExecutionRecord> records = ReadRecords(ReadFile(output));
  ASSERT_EQ(records.size(), 2u);
  int measured = 0;
  for (const ExecutionRecord& record : records) {
    const Shape& shape = *record.settings;
    for (const RunRecord& run : record.runs) {
      const Rule rule = run.bestRule->rule;
      const WordProgram program = ProgramOfTable(rule);
      ASSERT_EQ(RuleOfProgram(program), rule);
      const DensitySettings settings{.cells = shape.cells,
                                     .rows = static_cast<std::uint64_t>(shape.testRows),
                                     .density = Density::kBinomial,
                                     .steps = StepsAllowed(shape),
                                     .seed = record.seed,
                                     .jobs = 2};
      for (const auto& set : test_support::KernelSets()) {
        SCOPED_TRACE(set.name + ", seed " + std::to_string(record.seed) + ", rule " + RuleHex(rule));
        EXPECT_EQ(MeasureDensity(program, rule, settings, set.kernels).correct,
                  static_cast<std::uint64_t>(run.bestRule->classified));
        ++measured;
      }
    }
  }
  EXPECT_GE(measured, 4);
}

// The process picks its kernels once, at its start: only a process of its own
// runs the portable ones throughout.
TEST_F(DensitySweep, GivesTheSameRecordsWithThePortableKernels) {
  std::string lines[2];
  for (const bool portable : {false, true}) {
    const std::string output = dir_.File(portable ? "portable.jsonl" : "chosen.jsonl");
    std::string command =
        std::string(portable ? "env GEP_PORTABLE=1 " : "env -u GEP_PORTABLE ") + "'" GEP_LAB_BINARY "'";
    for (const std::string& arg : SweepArguments(output, 2)) command += " '" + arg + "'";
    command += " 2> '" + dir_.File("errors.txt") + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(dir_.File("errors.txt"));
    lines[portable ? 1 : 0] = WithoutTimes(ReadFile(output));
  }
  EXPECT_NE(lines[0].find("\"best_rule\":{"), std::string::npos);
  EXPECT_EQ(lines[1], lines[0]);
}

}  // namespace
}  // namespace gep::lab
