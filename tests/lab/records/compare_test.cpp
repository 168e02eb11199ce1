/*
 * Tests CompareSweeps, which reads two files of record lines and reports either that they agree
 * once times and versions are set aside, or the first difference, named by seed, variant and
 * field. Record builds small records, Lines writes them as JSON lines, and Compare feeds them
 * through in-memory streams. In subset mode each record of the first file is looked up by variant
 * and seed in the second. The last test drives the compare command through RunLab and checks its
 * exit status and what it writes to standard output and error.
 */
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

// Two runs of three generations, matching SmallShape(2, 3): run 1 reaches 128 at its first
// success, generation 2, so successfulRuns is 1 and the winner is run 1 at generation 2. The
// elapsed time varies with the seed, a field the comparison must ignore.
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

// The names are fixed so that verdicts can be checked word for word.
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
  // Builds the three base records with one of them altered by `change`, so each case differs from
  // base in one place only.
  const auto changed = [](int index, auto change) {
    std::vector<ExecutionRecord> records = {Record(1), Record(2), Record(3)};
    change(records[static_cast<std::size_t>(index)]);
    return Lines(records);
  };
  // Blank lines are skipped, and a difference is named by its index path, as in
  // runs[1].best_fitness[1]. A chromosome is quoted to 36 characters, then cut with an ellipsis. A
  // record missing at the end, or a seed out of order, is reported by its record number.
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
       "seed 2 of variant runs=2 generations=3 differs in runs[1].best_fitness[1]: 120 in a.jsonl, 124 in b.jsonl"},
      {"a later fitness",
       changed(2,
               [](ExecutionRecord& r) {
                 // Only the last generation changes, so the verdict must name index 2.
                 r.runs[0].bestFitness = {100, 104, 112};
               }),
       false,
       "seed 3 of variant runs=2 generations=3 differs in runs[0].best_fitness[2]: 104 in a.jsonl, 112 in b.jsonl"},
      {"the winner",
       changed(0,
               [](ExecutionRecord& r) {
                 // A different solving chromosome, with its expression rebuilt to match, so the
                 // chromosome is the first field that differs.
                 r.firstWinner->chromosome = SolutionFor(*r.settings);
                 r.firstWinner->expression =
                     ReadableChromosome(r.firstWinner->chromosome, kHeadLength, 1, kDefaultLinking);
               }),
       false,
       "seed 1 of variant runs=2 generations=3 differs in first_winner.chromosome: \"" + kSolution.substr(0, 36) +
           "... in a.jsonl, \"" + SolutionFor(Shape{}).substr(0, 36) + "... in b.jsonl"},
      {"a record missing", Lines({Record(1), Record(2)}), false,
       "seed 3 of variant runs=2 generations=3 (record 3) is in a.jsonl but b.jsonl ends after 2 records"},
      {"another seed", Lines({Record(1), Record(3), Record(2)}), false,
       "record 2 is seed 2 of variant runs=2 generations=3 in a.jsonl but seed 3 of variant runs=2 generations=3 in "
       "b.jsonl"},
      {"another variant", changed(1, [](ExecutionRecord& r) { r.settings->mutations = 100; }), false,
       "record 2 is seed 2 of variant runs=2 generations=3 in a.jsonl but seed 2 of variant runs=2 generations=3 "
       "mutations=100 in b.jsonl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Comparison result = Compare(base, c.b);
    EXPECT_EQ(result.same, c.same);
    EXPECT_EQ(result.verdict, c.verdict);
  }
  // With the shorter file first, the lone record's successor is reported as present only in
  // b.jsonl.
  EXPECT_EQ(Compare(Lines({Record(1)}), base).verdict,
            "seed 2 of variant runs=2 generations=3 (record 2) is in b.jsonl but a.jsonl ends after 1 records");
  // Records written before variants name no variant.
  ExecutionRecord changedPlain = SolvedRecord(5);
  changedPlain.runs[0].restarts = 1;
  EXPECT_EQ(Compare(Lines({SolvedRecord(5)}), Lines({changedPlain})).verdict,
            "seed 5 differs in runs[0].restarts: 0 in a.jsonl, 1 in b.jsonl");
}

// Record(seed) as version 2 writes it, with its runs' individuals.
ExecutionRecord RecordWithIndividuals(std::uint32_t seed) {
  ExecutionRecord record = Record(seed);
  // This also sets the record version, which the version check in the next test relies on.
  GiveRunsIndividuals(record);
  return record;
}

TEST(Compare, TheNewFieldsAndTheVersionOfARecord) {
  const std::string base = Lines({RecordWithIndividuals(1)});
  // Another solution kept at the end of the solved run.
  ExecutionRecord other = RecordWithIndividuals(1);
  // Run 1 ends at 128, so GiveRunsIndividuals made its last best the winner kSolution; SolutionFor
  // differs from it, so only last_best.chromosome changes.
  other.runs[1].lastBest = IndividualOf(2, SolutionFor(*other.settings), *other.settings);
  EXPECT_EQ(Compare(base, Lines({other})).verdict,
            "seed 1 of variant runs=2 generations=3 differs in runs[1].last_best.chromosome: \"" +
                kSolution.substr(0, 36) + "... in a.jsonl, \"" + SolutionFor(Shape{}).substr(0, 36) + "... in b.jsonl");
  // Record sets no record version and is reported as version 1 against the version 2 record.
  EXPECT_EQ(Compare(Lines({Record(1)}), base).verdict,
            "seed 1 of variant runs=2 generations=3 is a record of version 1 in a.jsonl but of version 2 in b.jsonl");
}

// The trailing true turns on the subset comparison the next test checks.
Comparison CompareSubset(const std::string& a, const std::string& b) {
  std::istringstream inA(a), inB(b);
  return CompareSweeps(inA, "a.jsonl", inB, "b.jsonl", nullptr, true);
}

// Seed `seed` of the variant with `mutations` mutations.
ExecutionRecord Mutations(int mutations, std::uint32_t seed) {
  // Only mutations differ, so two records with one seed belong to different variants.
  ExecutionRecord record = Record(seed);
  record.settings->mutations = mutations;
  return record;
}

TEST(Compare, ASubsetIsFoundWhereverItStands) {
  const std::string whole = Lines({Mutations(150, 1), Mutations(150, 2), Mutations(100, 1), Mutations(100, 2)});
  // Raises run 0's restarts from 0 to 3, giving a record found in both files but differing.
  const auto restarted = [](ExecutionRecord record) {
    record.runs[0].restarts = 3;
    return record;
  };
  // Records of a are matched in b by variant and seed, whatever their order, and the verdict
  // counts the records left only in b. The first problem in a's order is reported, whether a
  // missing record or a differing one.
  const struct {
    const char* name;
    std::string a;
    std::string b;
    bool same;
    std::string verdict;
  } cases[] = {
      {"in another order", Lines({Mutations(100, 2), Mutations(150, 1)}), whole, true,
       "a.jsonl and b.jsonl agree: 2 records, the times and versions aside, and 2 records only in b.jsonl"},
      {"the whole", whole, whole, true,
       "a.jsonl and b.jsonl agree: 4 records, the times and versions aside, and 0 records only in b.jsonl"},
      {"nothing", "", whole, true,
       "a.jsonl and b.jsonl agree: 0 records, the times and versions aside, and 4 records only in b.jsonl"},
      {"a seed the other lacks", Lines({Mutations(150, 1), Mutations(100, 3)}), whole, false,
       "seed 3 of variant runs=2 generations=3 mutations=100 (record 2) is in a.jsonl but not in b.jsonl"},
      {"a variant the other lacks", Lines({Mutations(50, 1)}), whole, false,
       "seed 1 of variant runs=2 generations=3 mutations=50 (record 1) is in a.jsonl but not in b.jsonl"},
      {"a record that differs, named by variant and seed", Lines({Mutations(150, 1), restarted(Mutations(100, 1))}),
       whole, false,
       "seed 1 of variant runs=2 generations=3 mutations=100 differs in runs[0].restarts: 3 in a.jsonl, 0 in b.jsonl"},
      // The first in the first file's order, whichever comes first in the second.
      {"a difference before a lack", Lines({restarted(Mutations(100, 2)), Mutations(150, 7), Mutations(150, 1)}), whole,
       false,
       "seed 2 of variant runs=2 generations=3 mutations=100 differs in runs[0].restarts: 3 in a.jsonl, 0 in b.jsonl"},
      {"a lack before a difference", Lines({Mutations(150, 7), restarted(Mutations(150, 1))}), whole, false,
       "seed 7 of variant runs=2 generations=3 mutations=150 (record 1) is in a.jsonl but not in b.jsonl"},
      {"the larger first", whole, Lines({Mutations(150, 2)}), false,
       "seed 1 of variant runs=2 generations=3 mutations=150 (record 1) is in a.jsonl but not in b.jsonl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Comparison result = CompareSubset(c.a, c.b);
    EXPECT_EQ(result.same, c.same);
    EXPECT_EQ(result.verdict, c.verdict);
  }
}

TEST(Compare, TheCommandExitsZeroOneOrTwo) {
  test_support::TempDir dir;
  ASSERT_TRUE(dir.Valid());
  const std::string a = dir.File("a.jsonl"), b = dir.File("b.jsonl"), bad = dir.File("bad.jsonl");
  const std::string first = dir.File("first.jsonl");
  test_support::WriteFile(first, Lines({Record(7)}));
  test_support::WriteFile(a, Lines({Record(7), Record(8)}));
  ExecutionRecord changed = Record(8);
  changed.runs[0].restarts = 3;
  test_support::WriteFile(b, Lines({Record(7), changed}));
  test_support::WriteFile(bad, Lines({Record(7)}) + "{\"seed\":8}\n");
  // Status 0 means agreement, 1 a difference, and 2 an error reported on standard error with
  // nothing on standard output. '-' reads standard input but may stand for only one file, and --to
  // gives the second file after the options.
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
      {{a, b},
       "",
       1,
       "seed 8 of variant runs=2 generations=3 differs in runs[0].restarts: 0 in " + a + ", 3 in " + b + "\n",
       ""},
      {{a, bad}, "", 2, "", "gep-lab: error: " + bad + ":2: missing field \"successful_runs\"\n"},
      {{a, dir.File("absent")},
       "",
       2,
       "",
       "gep-lab: error: cannot read " + dir.File("absent") + ": No such file or directory\n"},
      {{"-", "-"}, "", 2, "", "gep-lab: error: standard input ('-') can be only one of the two files\n"},
      {{"--subset", first, a},
       "",
       0,
       first + " and " + a + " agree: 1 records, the times and versions aside, and 1 records only in " + a + "\n",
       ""},
      {{"--subset", a, first},
       "",
       1,
       "seed 8 of variant runs=2 generations=3 (record 2) is in " + a + " but not in " + first + "\n",
       ""},
      {{"--subset", first, "--to", b},
       "",
       0,
       first + " and " + b + " agree: 1 records, the times and versions aside, and 1 records only in " + b + "\n",
       ""},
      {{"--subset", a, bad}, "", 2, "", "gep-lab: error: " + bad + ":2: missing field \"successful_runs\"\n"},
  };
  for (const auto& c : cases) {
    // argv is built as a process receives it, the program and command first; each pointer stays
    // valid while c.args lives.
    std::vector<const char*> argv = {"gep-lab", "compare"};
    std::string trace;
    for (const std::string& arg : c.args) {
      argv.push_back(arg.c_str());
      trace += arg + " ";
    }
    SCOPED_TRACE(trace);
    std::istringstream in(c.standardInput);
    std::ostringstream out, err;
    EXPECT_EQ(RunLab(static_cast<int>(argv.size()), argv.data(), {&in, &out, &err, false}), c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
  // A single file argument is an error and exits with status 2.
  std::vector<const char*> one = {"gep-lab", "compare", a.c_str()};
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(RunLab(static_cast<int>(one.size()), one.data(), {&in, &out, &err, false}), 2);
}

}  // namespace
}  // namespace gep::lab
