/*
 * Checks the summary of sweep records: the printed figures and generation table of a small
 * hand-worked fixture, and, through files in a per-test temporary directory, that shards summarise
 * like their merged file, that load errors name file and line, and that blank lines are skipped.
 * Execution builds records whose successfulRuns is counted from their runs, and SweepFilesTest
 * writes JSON lines, runs the file summary and reads back its CSV and SVG.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lab/csv.hpp"
#include "lab/generation_table.hpp"
#include "lab/lab_error.hpp"
#include "lab/record_json.hpp"
#include "lab/summary.hpp"
#include "lab/summary_command.hpp"
#include "lab/sweep_files.hpp"

namespace gep::lab {
namespace {

namespace fs = std::filesystem;

// successfulRuns is derived from each run's firstSuccess, so the fixture's tallies always agree
// with the runs it holds.
ExecutionRecord Execution(std::uint32_t seed, std::vector<RunRecord> runs) {
  ExecutionRecord record;
  record.seed = seed;
  record.runs = std::move(runs);
  for (const RunRecord& run : record.runs) record.successfulRuns += run.firstSuccess ? 1 : 0;
  return record;
}

// Five runs small enough to work out by hand; the last one ends after two generations.
std::vector<ExecutionRecord> Fixture() {
  // Runs first succeed at generations 2, 0 and 1: three of five runs, with mean and median 1, and
  // the per-execution rates are 0.5, 1 and 0.
  return {
      Execution(10, {{std::nullopt, {1, 100, 104}, 0}, {2, {112, 120, 128}, 0}}),
      Execution(11, {{0, {128, 128, 128}, 1}, {1, {100, 128, 128}, 0}}),
      Execution(12, {{std::nullopt, {97, 97}, 0}}),
  };
}

class SweepFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent test binaries and tests out of each other's
    // directory, and remove_all clears whatever an earlier aborted run left behind.
    dir_ = fs::temp_directory_path() /
           ("gep-lab-summary-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::vector<ExecutionRecord>& records) {
    std::string text;
    for (const ExecutionRecord& record : records) text += ToJsonLine(record) + "\n";
    return WriteText(name, text);
  }
  std::string WriteText(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  static std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }
  // Returns the printed text followed by the CSV and SVG contents, so one comparison covers all
  // three outputs.
  std::string Summary(std::vector<std::string> inputs, const std::string& tag) {
    SummaryOptions options;
    options.inputs = std::move(inputs);
    options.csv = (dir_ / (tag + ".csv")).string();
    options.svg = (dir_ / (tag + ".svg")).string();
    std::ostringstream out;
    SummariseFiles(options, {nullptr, &out, &out, false});
    return out.str() + Read(*options.csv) + Read(*options.svg);
  }
  std::string ErrorOf(const std::vector<std::string>& inputs) {
    try {
      // Exceptions other than LabError escape and fail the test, and a load that succeeds yields
      // "no error".
      LoadSweepFiles(inputs);
    } catch (const LabError& e) {
      return e.what();
    }
    return "no error";
  }

  fs::path dir_;
};

TEST(Summary, FiguresOfTheFixture) {
  const auto records = Fixture();
  std::ostringstream out;
  WriteSummary(Summarise(records), out);
  EXPECT_EQ(out.str(),
            "Executions: 3\n"
            "Runs: 5\n"
            "Successful runs: 3\n"
            "Pooled success rate: 0.6000 (95% Wilson interval 0.2307 to 0.8824)\n"
            "Success rate per execution: min 0.000, median 0.500, max 1.000\n"
            "Generation of first success: mean 1.00, median 1.0\n");
}

TEST(Summary, WithoutAnySuccess) {
  const std::vector<ExecutionRecord> records = {Execution(1, {{std::nullopt, {100, 120}, 0}})};
  const auto summary = Summarise(records);
  EXPECT_FALSE(summary.meanFirstSuccess);
  // With no success the pooled interval starts at 0, and an empty record list throws instead of
  // being summarised.
  EXPECT_EQ(summary.pooledInterval.low, 0.0);
  std::ostringstream out;
  WriteSummary(summary, out);
  EXPECT_NE(out.str().find("none, no run succeeded"), std::string::npos);
  EXPECT_THROW(Summarise(std::vector<ExecutionRecord>{}), LabError);
}

TEST(GenerationTable, OfTheFixture) {
  const auto table = GenerationTable(Fixture());
  std::ostringstream csv;
  WriteGenerationCsv(table, csv);
  // Generation 0 holds 1, 97, 100, 112 and 128, giving a mean of 438/5 = 87.6 and quartiles 97 and
  // 112. Generation 2 has only four values because the last run ended; q1 122 lies three quarters
  // of the way from 104 to 128, and solved_share is still 3 of all 5 runs.
  EXPECT_EQ(csv.str(),
            "generation,runs,mean,q1,median,q3,max,solved_share\n"
            "0,5,87.6000,97.00,100.00,112.00,128,0.2000\n"
            "1,5,114.6000,100.00,120.00,128.00,128,0.4000\n"
            "2,4,122.0000,122.00,128.00,128.00,128,0.6000\n");
}

TEST_F(SweepFilesTest, ShardsGiveTheSameSummaryAsTheMergedFile) {
  const auto records = Fixture();
  const std::string first = Write("first.jsonl", {records[0], records[2]});
  const std::string second = Write("second.jsonl", {records[1]});
  const std::string merged = Write("merged.jsonl", records);
  // Seeds 10 and 12 in one file and 11 in another must give byte-identical output to the single
  // file holding all three.
  const std::string fromShards = Summary({first, second}, "shards");
  EXPECT_EQ(fromShards, Summary({merged}, "merged"));
  EXPECT_NE(fromShards.find("Runs: 5\n"), std::string::npos);
}

TEST_F(SweepFilesTest, ErrorsNameTheFileAndLine) {
  const auto records = Fixture();
  const std::string good = Write("good.jsonl", {records[0], records[1]});
  const std::string again = Write("again.jsonl", {records[2], records[1]});
  const std::string broken = WriteText("broken.jsonl", ToJsonLine(records[2]) + "\n\n{\"seed\": 3,\n");
  const std::string twice = Write("twice.jsonl", {records[0], records[0]});

  // Duplicate seeds are caught across files and within one file, and the message names the later
  // line first, then the earlier one.
  EXPECT_EQ(ErrorOf({good, again}), again + ":2: seed 11 already appears at " + good + ":2");
  EXPECT_EQ(ErrorOf({twice}), twice + ":2: seed 10 already appears at " + twice + ":1");
  const std::string invalid = ErrorOf({broken});
  EXPECT_TRUE(invalid.starts_with(broken + ":3: not valid JSON")) << invalid;
  const std::string missing = ErrorOf({(dir_ / "absent.jsonl").string()});
  EXPECT_TRUE(missing.starts_with("cannot read " + (dir_ / "absent.jsonl").string())) << missing;
  EXPECT_TRUE(ErrorOf({dir_.string()}).ends_with("it is a directory"));
}

TEST_F(SweepFilesTest, BlankLinesAreSkipped) {
  const auto records = Fixture();
  // A leading blank line, a whitespace-only line and a last line without a newline must all load,
  // leaving exactly two records.
  const std::string path = WriteText("blank.jsonl", "\n" + ToJsonLine(records[0]) + "\n  \n" + ToJsonLine(records[1]));
  const auto loaded = LoadSweepFiles({path});
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(ToJsonLine(loaded[1]), ToJsonLine(records[1]));
}

}  // namespace
}  // namespace gep::lab
