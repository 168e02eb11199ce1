#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lab/analysis/generation_table.hpp"
#include "lab/analysis/statistics.hpp"
#include "lab/analysis/summary.hpp"
#include "lab/commands/summary_command.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/record_lines.hpp"
#include "lab/records/record_json.hpp"
#include "lab/records/sweep_files.hpp"
#include "lab/rendering/csv.hpp"
#include "support/files.hpp"
#include "support/temp_files_test.hpp"

namespace gep::lab {
namespace {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

ExecutionRecord Execution(std::uint32_t seed, std::vector<RunRecord> runs, const Shape& shape = SmallShape(2, 3)) {
  ExecutionRecord record;
  record.seed = seed;
  record.settings = shape;
  record.runs = std::move(runs);
  for (std::size_t i = 0; i < record.runs.size(); ++i) {
    const std::optional<int> success = record.runs[i].firstSuccess;
    if (!success) continue;
    ++record.successfulRuns;
    if (!record.firstWinner) record.firstWinner = Winner{static_cast<int>(i), *success, kSolution, kSolutionExpression};
  }
  return record;
}

// Six runs of three generations, small enough to work out by hand; in one of
// them the population dies out at its second generation.
std::vector<ExecutionRecord> Fixture() {
  return {
      Execution(10, {{std::nullopt, {1, 100, 104}, 0, {}, {}}, {2, {112, 120, 128}, 0, {}, {}}}),
      Execution(11, {{0, {128, 128, 128}, 1, {}, {}}, {1, {100, 128, 128}, 0, {}, {}}}),
      Execution(12, {{std::nullopt, {97, 0}, 0, {}, {}}, {std::nullopt, {97, 97, 97}, 0, {}, {}}}),
  };
}

// The fixture as a file can hold it: every reader refuses a run that dies
// out, since the best individual is kept and no execution writes one.
std::vector<ExecutionRecord> ReadableFixture() {
  std::vector<ExecutionRecord> records = Fixture();
  records[2].runs[0].bestFitness = {97, 97, 97};
  return records;
}

// A record line as a newer build writes it, with its build and CPU time.
std::string WithProvenance(ExecutionRecord record, const std::string& version, double cpuSeconds) {
  record.version = version;
  record.cpuSeconds = cpuSeconds;
  return ToJsonLine(record);
}

std::string Lines(const std::vector<ExecutionRecord>& records) {
  std::string text;
  for (const ExecutionRecord& record : records) text += ToJsonLine(record) + "\n";
  return text;
}

class SweepFilesTest : public test_support::TempFilesTest {
 protected:
  struct Output {
    std::string out, err, csv, svg;
  };
  Output Summary(std::vector<std::string> inputs, const std::string& tag) {
    SummaryOptions options;
    options.inputs = std::move(inputs);
    options.csv = dir_.File(tag + ".csv");
    options.svg = dir_.File(tag + ".svg");
    std::ostringstream out, err;
    SummariseFiles(options, {nullptr, &out, &err, false});
    return {out.str(), err.str(), ReadFile(*options.csv), ReadFile(*options.svg)};
  }
  static std::string ErrorOf(const std::vector<std::string>& inputs) {
    try {
      LoadSweepFiles(inputs);
    } catch (const LabError& e) {
      return e.what();
    }
    return "no error";
  }
};

TEST(Summary, FiguresOfTheFixture) {
  const auto records = Fixture();
  std::ostringstream out;
  WriteSummary(Summarise(records), out);
  EXPECT_EQ(out.str(),
            "Executions: 3\n"
            "Runs: 6\n"
            "Seeds: 10-12\n"
            "Successful runs: 3\n"
            "Pooled success rate: 50.00% (95% Wilson interval 18.76% to 81.24%)\n"
            "Success rate per execution: min 0.0%, median 50.0%, max 100.0%\n"
            "Generation of first success: mean 1.00, median 1.0\n"
            "CPU time per execution: not recorded\n");
}

TEST(Summary, WithoutAnySuccess) {
  const std::vector<ExecutionRecord> records = {Execution(1, {{std::nullopt, {100, 120}, 0, {}, {}}})};
  const auto summary = Summarise(records);
  EXPECT_FALSE(summary.meanFirstSuccess);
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
  // Wilson bounds of 1, 2 and 3 solved out of 6; the run that died out still
  // counts as unsolved after it ends.
  EXPECT_EQ(csv.str(),
            "generation,runs,mean,q1,median,q3,max,solved_share,solved_low,solved_high\n"
            "0,6,89.1667,97.00,98.50,109.00,128,0.1667,0.0301,0.5635\n"
            "1,6,95.5000,97.75,110.00,126.00,128,0.3333,0.0968,0.7000\n"
            "2,5,117.0000,104.00,128.00,128.00,128,0.5000,0.1876,0.8124\n");
}

// Random runs of the shape gep gives (0, 1 or 97..128, non-decreasing, some
// ending early), to hold the tallies against every value sorted in memory.
std::vector<ExecutionRecord> RandomExecutions(unsigned seed, int count) {
  std::mt19937 random(seed);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<ExecutionRecord> records;
  for (int e = 0; e < count; ++e) {
    std::vector<RunRecord> runs(static_cast<std::size_t>(1 + below(7)));
    for (RunRecord& run : runs) {
      const int generations = below(5) == 0 ? 1 + below(30) : 30;
      int fitness = std::array{0, 1, 97, 100, 112}[static_cast<std::size_t>(below(5))];
      for (int g = 0; g < generations; ++g) {
        if (fitness < kMaxFitness && below(4) == 0) fitness = std::max(97, fitness + 1 + below(12));
        run.bestFitness.push_back(std::min(fitness, kMaxFitness));
      }
      run.firstSuccess = FirstSuccess(run.bestFitness);
    }
    records.push_back(Execution(static_cast<std::uint32_t>(1000 + e), std::move(runs)));
  }
  return records;
}

TEST(GenerationTable, TalliesGiveTheSameBitsAsSortingEveryValue) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const auto records = RandomExecutions(seed, 40);
    const auto table = GenerationTable(records);
    std::vector<std::vector<double>> values;
    for (const ExecutionRecord& record : records)
      for (const RunRecord& run : record.runs)
        for (std::size_t g = 0; g < run.bestFitness.size(); ++g) {
          if (g >= values.size()) values.resize(g + 1);
          values[g].push_back(run.bestFitness[g]);
        }
    ASSERT_EQ(table.size(), values.size());
    for (std::size_t g = 0; g < values.size(); ++g) {
      std::sort(values[g].begin(), values[g].end());
      EXPECT_EQ(table[g].runs, values[g].size());
      EXPECT_EQ(table[g].mean, Mean(values[g])) << g;
      EXPECT_EQ(table[g].q1, QuantileOfSorted(values[g], 0.25)) << g;
      EXPECT_EQ(table[g].median, QuantileOfSorted(values[g], 0.5)) << g;
      EXPECT_EQ(table[g].q3, QuantileOfSorted(values[g], 0.75)) << g;
      EXPECT_EQ(table[g].max, values[g].back()) << g;
    }

    std::vector<double> rates, firsts;
    for (const ExecutionRecord& record : records) {
      rates.push_back(record.SuccessRate());
      for (const RunRecord& run : record.runs)
        if (run.firstSuccess) firsts.push_back(*run.firstSuccess);
    }
    std::sort(rates.begin(), rates.end());
    std::sort(firsts.begin(), firsts.end());
    const Summary summary = Summarise(records);
    EXPECT_EQ(summary.minRate, rates.front());
    EXPECT_EQ(summary.medianRate, QuantileOfSorted(rates, 0.5));
    EXPECT_EQ(summary.maxRate, rates.back());
    ASSERT_FALSE(firsts.empty());
    EXPECT_EQ(*summary.meanFirstSuccess, Mean(firsts));
    EXPECT_EQ(*summary.medianFirstSuccess, QuantileOfSorted(firsts, 0.5));
  }
}

TEST_F(SweepFilesTest, ShardsGiveTheSameSummaryAsTheMergedFile) {
  const auto records = ReadableFixture();
  const std::string first = Write("first.jsonl", Lines({records[0], records[2]}));
  const std::string second = Write("second.jsonl", Lines({records[1]}));
  const std::string merged = Write("merged.jsonl", Lines(records));
  const Output fromShards = Summary({first, second}, "shards");
  const Output fromMerged = Summary({merged}, "merged");
  EXPECT_EQ(fromShards.out, fromMerged.out);
  EXPECT_EQ(fromShards.csv, fromMerged.csv);
  EXPECT_EQ(fromShards.svg, fromMerged.svg);
  EXPECT_NE(fromShards.out.find("Runs: 6\nSeeds: 10-12\n"), std::string::npos) << fromShards.out;
  EXPECT_EQ(fromShards.err, "");
}

TEST_F(SweepFilesTest, ErrorsNameTheFileAndLine) {
  const auto records = ReadableFixture();
  const std::string good = Write("good.jsonl", Lines({records[0], records[1]}));
  const std::string again = Write("again.jsonl", Lines({records[2], records[1]}));
  const std::string broken = Write("broken.jsonl", ToJsonLine(records[2]) + "\n\n{\"seed\": 3,\n");
  const std::string twice = Write("twice.jsonl", Lines({records[0], records[0]}));
  // Seeds 10 to 12 with blank lines between them: the place of 11 is still line 4.
  const std::string gappy =
      Write("gappy.jsonl", ToJsonLine(records[0]) + "\n\n\n" + ToJsonLine(records[1]) + "\n" + ToJsonLine(records[2]));
  const std::string eleven = Write("eleven.jsonl", Lines({records[1]}));

  EXPECT_EQ(ErrorOf({good, again}), again + ":2: seed 11 already appears at " + good + ":2");
  EXPECT_EQ(ErrorOf({twice}), twice + ":2: seed 10 already appears at " + twice + ":1");
  EXPECT_EQ(ErrorOf({gappy, eleven}), eleven + ":1: seed 11 already appears at " + gappy + ":4");
  EXPECT_EQ(ErrorOf({eleven, gappy}), gappy + ":4: seed 11 already appears at " + eleven + ":1");
  const std::string invalid = ErrorOf({broken});
  EXPECT_TRUE(invalid.starts_with(broken + ":3: not valid JSON")) << invalid;
  const std::string missing = ErrorOf({dir_.File("absent.jsonl")});
  EXPECT_TRUE(missing.starts_with("cannot read " + dir_.File("absent.jsonl"))) << missing;
  EXPECT_TRUE(ErrorOf({dir_.Path().string()}).ends_with("it is a directory"));
}

TEST_F(SweepFilesTest, BlankLinesAreSkipped) {
  const auto records = ReadableFixture();
  const std::string path = Write("blank.jsonl", "\n" + ToJsonLine(records[0]) + "\n  \n" + ToJsonLine(records[1]));
  const auto loaded = LoadSweepFiles({path});
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(ToJsonLine(loaded[1]), ToJsonLine(records[1]));
}

TEST_F(SweepFilesTest, AConsecutiveFileIsKeptAsOneRange) {
  // What keeps the duplicate check small: a sweep of many seeds costs one range.
  std::string text;
  for (std::uint32_t seed = 500; seed < 1500; ++seed)
    text += ToJsonLine(Execution(seed, {{std::nullopt, {1}, 0, {}, {}}}, SmallShape(1, 1))) + "\n";
  const std::string path = Write("many.jsonl", text);
  std::uint64_t visited = 0;
  const SeedCoverage seeds = ReadSweepFiles({path}, [&](const ExecutionRecord&) { ++visited; });
  EXPECT_EQ(visited, 1000u);
  EXPECT_EQ(seeds.Count(), 1000u);
  EXPECT_EQ(seeds.Blocks(), 1u);
  EXPECT_EQ(DescribeSpans(seeds.Spans()), "500-1499");
}

TEST_F(SweepFilesTest, CpuTimeAndBuildsOfTheRecords) {
  const auto records = ReadableFixture();
  const std::string a = Write("a.jsonl", WithProvenance(records[0], "1.0 abc", 0.25) + "\n" +
                                             WithProvenance(records[1], "1.0 abc", 0.2) + "\n");
  const std::string b = Write("b.jsonl", WithProvenance(records[2], "1.0 abc", 0.4) + "\n");
  const std::string old = Write("old.jsonl", ToJsonLine(records[2]) + "\n");
  const std::string other = Write("other.jsonl", WithProvenance(records[2], "1.1 def", 0.3) + "\n");

  const Output same = Summary({a, b}, "same");
  EXPECT_NE(same.out.find("CPU time per execution: median 0.250 s\nBuild: 1.0 abc\n"), std::string::npos) << same.out;
  EXPECT_EQ(same.err, "");

  const Output mixed = Summary({a, other}, "mixed");
  // Median of 0.2, 0.25 and 0.3.
  EXPECT_NE(mixed.out.find("CPU time per execution: median 0.250 s\n"
                           "Builds: 1.0 abc (2 executions), 1.1 def (1 execution)\n"),
            std::string::npos)
      << mixed.out;
  EXPECT_EQ(mixed.err,
            "gep-lab: warning: the sweep files come from 2 different builds: 1.0 abc (2 executions), 1.1 def (1 "
            "execution)\n");

  // A file from before records carried their build counts as a build of its own.
  const Output older = Summary({a, old}, "older");
  EXPECT_NE(older.out.find("CPU time per execution: median 0.225 s (recorded for 2 of 3 executions)\n"),
            std::string::npos)
      << older.out;
  EXPECT_NE(older.err.find("no version recorded (1 execution)"), std::string::npos) << older.err;
}

TEST_F(SweepFilesTest, ProvenanceOfTheWrongTypeIsAnError) {
  const std::string line = ToJsonLine(ReadableFixture()[2]);
  const std::string head = line.substr(0, line.size() - 1);
  const struct {
    std::string tail, error;
  } cases[] = {
      {",\"version\":3,\"cpu_seconds\":0.2}", "field \"version\" is not a string"},
      {",\"version\":\"x\",\"cpu_seconds\":\"0.2\"}",
       "field \"cpu_seconds\" is not a number of seconds from 0 to 1000000000.0"},
      {",\"version\":\"x\",\"cpu_seconds\":-1}",
       "field \"cpu_seconds\" is not a number of seconds from 0 to 1000000000.0"},
  };
  for (const auto& c : cases) {
    const std::string path = Write("bad.jsonl", "\n" + head + c.tail + "\n");
    EXPECT_EQ(ErrorOf({path}), path + ":2: " + c.error);
  }
  const ExecutionRecord escaped = ParseJsonLine(head + ",\"version\":\"a \\\"b\\\"\",\"cpu_seconds\":1.5e-1}");
  EXPECT_EQ(escaped.version, "a \"b\"");
  EXPECT_EQ(escaped.cpuSeconds, 0.15);
  const ExecutionRecord none = ParseJsonLine(line);
  EXPECT_FALSE(none.version);
  EXPECT_FALSE(none.cpuSeconds);
}

}  // namespace
}  // namespace gep::lab
