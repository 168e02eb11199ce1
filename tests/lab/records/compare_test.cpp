#include "lab/records/compare.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "lab/commands/cli.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/record_lines.hpp"
#include "lab/records/readable_expression.hpp"
#include "lab/records/record_json.hpp"
#include "support/files.hpp"

namespace gep::lab {
namespace {

ExecutionRecord Record(std::uint32_t seed) {
  ExecutionRecord record;
  record.seed = seed;
  record.settings = SmallShape(2, 3);
  record.runs = {{std::nullopt, {100, 104, 104}, 0, {}, {}}, {2, {112, 120, 128}, 1, {}, {}}};
  record.successfulRuns = 1;
  record.firstWinner = Winner{1, 2, kSolution, kSolutionExpression};
  record.version = "1.1 (aaaaaaaaaaaa)";
  record.elapsedSeconds = 0.2 + seed * 0.001;
  record.cpuSeconds = 0.19;
  return record;
}

std::string Lines(const std::vector<ExecutionRecord>& records) {
  std::string text;
  for (const ExecutionRecord& record : records) text += ToJsonLine(record) + "\n";
  return text;
}

Comparison Compare(const std::string& a, const std::string& b) {
  std::istringstream inA(a), inB(b);
  return CompareSweeps(inA, "a.jsonl", inB, "b.jsonl");
}

TEST(Compare, TimesAndVersionsAsideOrTheFirstDifference) {
  const std::string base = Lines({Record(1), Record(2), Record(3)});
  std::vector<ExecutionRecord> other = {Record(1), Record(2), Record(3)};
  for (ExecutionRecord& r : other) {
    r.elapsedSeconds *= 3;
    r.cpuSeconds = 0.5;
    r.version = "1.2 (bbbbbbbbbbbb-dirty)";
  }
  other[0].version.reset();  // a line from before versions were recorded
  other[0].cpuSeconds.reset();
  const auto changed = [](int index, auto change) {
    std::vector<ExecutionRecord> records = {Record(1), Record(2), Record(3)};
    change(records[static_cast<std::size_t>(index)]);
    return Lines(records);
  };
  const struct {
    const char* name;
    std::string b;
    bool same;
    std::string verdict;
  } cases[] = {
      {"itself", base, true, "a.jsonl and b.jsonl agree: 3 records, the times and versions aside"},
      {"other times and builds", Lines(other), true,
       "a.jsonl and b.jsonl agree: 3 records, the times and versions aside"},
      {"blank lines", "\n" + base + "\n", true, "a.jsonl and b.jsonl agree: 3 records, the times and versions aside"},
      {"a fitness", changed(1, [](ExecutionRecord& r) { r.runs[1].bestFitness[1] = 124; }), false,
       "seed 2 differs in runs[1].best_fitness[1]: 120 in a.jsonl, 124 in b.jsonl"},
      {"a later fitness",
       changed(2,
               [](ExecutionRecord& r) {
                 r.runs[0].bestFitness = {100, 104, 112};
               }),
       false, "seed 3 differs in runs[0].best_fitness[2]: 104 in a.jsonl, 112 in b.jsonl"},
      {"the winner",
       changed(0,
               [](ExecutionRecord& r) {
                 r.firstWinner->chromosome = SolutionFor(*r.settings);
                 r.firstWinner->expression =
                     ReadableChromosome(r.firstWinner->chromosome, kHeadLength, 1, kDefaultLinking);
               }),
       false,
       "seed 1 differs in first_winner.chromosome: \"" + kSolution.substr(0, 36) + "... in a.jsonl, \"" +
           SolutionFor(Shape{}).substr(0, 36) + "... in b.jsonl"},
      {"a record missing", Lines({Record(1), Record(2)}), false,
       "seed 3 (record 3) is in a.jsonl but b.jsonl ends after 2 records"},
      {"another seed", Lines({Record(1), Record(3), Record(2)}), false,
       "record 2 is seed 2 in a.jsonl but seed 3 in b.jsonl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Comparison result = Compare(base, c.b);
    EXPECT_EQ(result.same, c.same);
    EXPECT_EQ(result.verdict, c.verdict);
  }
  EXPECT_EQ(Compare(Lines({Record(1)}), base).verdict,
            "seed 2 (record 2) is in b.jsonl but a.jsonl ends after 1 records");
}

TEST(Compare, TheCommandExitsZeroOneOrTwo) {
  test_support::TempDir dir;
  ASSERT_TRUE(dir.Valid());
  const std::string a = dir.File("a.jsonl"), b = dir.File("b.jsonl"), bad = dir.File("bad.jsonl");
  test_support::WriteFile(a, Lines({Record(7), Record(8)}));
  ExecutionRecord changed = Record(8);
  changed.runs[0].restarts = 3;
  test_support::WriteFile(b, Lines({Record(7), changed}));
  test_support::WriteFile(bad, Lines({Record(7)}) + "{\"seed\":8}\n");
  const struct {
    std::vector<std::string> args;
    std::string standardInput;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{a, a}, "", 0, a + " and " + a + " agree: 2 records, the times and versions aside\n", ""},
      {{"-", a},
       Lines({Record(7), Record(8)}),
       0,
       "standard input and " + a + " agree: 2 records, the times and versions aside\n",
       ""},
      {{a, b}, "", 1, "seed 8 differs in runs[0].restarts: 0 in " + a + ", 3 in " + b + "\n", ""},
      {{a, bad}, "", 2, "", "gep-lab: error: " + bad + ":2: missing field \"successful_runs\"\n"},
      {{a, dir.File("absent")},
       "",
       2,
       "",
       "gep-lab: error: cannot read " + dir.File("absent") + ": No such file or directory\n"},
      {{"-", "-"}, "", 2, "", "gep-lab: error: standard input ('-') can be only one of the two files\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::vector<const char*> argv = {"gep-lab", "compare", c.args[0].c_str(), c.args[1].c_str()};
    std::istringstream in(c.standardInput);
    std::ostringstream out, err;
    EXPECT_EQ(RunLab(static_cast<int>(argv.size()), argv.data(), {&in, &out, &err, false}), c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
  std::vector<const char*> one = {"gep-lab", "compare", a.c_str()};
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(RunLab(static_cast<int>(one.size()), one.data(), {&in, &out, &err, false}), 2);
}

}  // namespace
}  // namespace gep::lab
