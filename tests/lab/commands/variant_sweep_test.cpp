// Sweeps and replays of variants through the command line: the checks before
// any work, the variant-then-seed order, shards, resume and the stop message.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "lab/commands/sweep_command.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/record_lines.hpp"
#include "lab/records/record_json.hpp"
#include "lab/records/shard_header.hpp"
#include "lab/run_lab.hpp"
#include "lab/settings/settings_codec.hpp"
#include "lab/unsolved_line.hpp"
#include "lab/without_times.hpp"
#include "support/files.hpp"

namespace gep::lab {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Later items often finish first with two jobs.
std::string SlowName(const Shape& variant, std::uint32_t seed) {
  // The loop runs (seed * 7919 + head) % 7 * 30000 times, so from 0 to 180000 spins. For example,
  // seed 8 with head 5 gives 63357 % 7 = 0, which means no delay, while seed 9 with head 5 gives
  // 71276 % 7 = 2, which means 60000 spins. Neighbouring items therefore take uneven times. The
  // atomic counter gives the loop an effect, so it is not optimized away.
  std::atomic<std::uint64_t> spin = 0;
  for (std::uint32_t i = 0; i < (seed * 7919u + static_cast<unsigned>(variant.head)) % 7u * 30000u; ++i)
    spin.fetch_add(i, std::memory_order_relaxed);
  // The line names the variant and the seed, so the order tests can compare it directly against
  // the expected text.
  return DescribeSettings(variant) + " seed " + std::to_string(seed);
}

// Each test gets a fresh temporary directory. Path names a file inside it, and Snapshot captures
// the whole directory so a test can prove that a command made or changed no file.
class VariantSweepTest : public testing::Test {
 protected:
  // An ASSERT in SetUp ends the test before its body runs if the directory could not be made.
  void SetUp() override { ASSERT_TRUE(dir_.Valid()); }
  std::string Path(const std::string& name) const { return dir_.File(name); }
  std::map<std::string, std::string> Snapshot() const { return test_support::DirectorySnapshot(dir_.Path()); }
  TempDir dir_;
};

// Each case must be refused with status 2, print nothing on standard output, write exactly one
// error line that contains every expected fragment, and leave the directory exactly as it was.
TEST_F(VariantSweepTest, BadSettingsExitTwoBeforeAnyWorkNamingTheSettingAndItsRange) {
  // The resume case needs an existing output to resume from. The settings error must still come
  // before that file is read or touched.
  WriteFile(Path("kept.jsonl"), UnsolvedLine(Shape{}, 1) + "\n");
  const std::string out = Path("s.jsonl");
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> says;
  } cases[] = {
      {{"sweep", "--seeds", "1-3", "--set", "runs=0"}, {"runs=0", "runs must be 1..1000"}},
      {{"sweep", "--seeds", "1-3", "--set", "runs"}, {"--set 'runs'", "NAME=VALUE", "runs must be 1..1000"}},
      {{"sweep", "--seeds", "1-3", "--set", "heads=5"}, {"unknown setting 'heads'", "head"}},
      {{"sweep", "--seeds", "1-3", "--vary", "head=5,x"}, {"head=x", "head must be 3..21"}},
      {{"sweep", "--seeds", "1-3", "--vary", "head=5,05"}, {"head=5 twice", "head must be 3..21"}},
      {{"sweep", "--seeds", "1-3", "--vary", "head=5,,7"}, {"empty value", "head must be 3..21"}},
      {{"sweep", "--seeds", "1-3", "--set", "head=5", "--vary", "head=7,9"},
       {"head is given twice", "head must be 3..21"}},
      {{"sweep", "--seeds", "1-3", "--set", "recombinations=7"},
       {"recombinations=7", "odd", "recombinations must be even, 0..population"}},
      {{"sweep", "--seeds", "1-3", "--vary", "population=100,20"},
       {"recombinations=50, its classic value", "recombinations must be even, 0..population", "population=20"}},
      {{"sweep", "--seeds", "1-3", "--set", "functions=AOZ"}, {"'Z'", "functions must be 1..64 letters from AONIXDRM"}},
      {{"sweep", "--seeds", "1-3", "--vary", "head=5,4"}, {"insertion-sequence transposition", "head=4"}},
      {{"sweep", "--seeds", "1-3", "--set", "functions=N"}, {"terminal coverage", "functions=N"}},
      // The settings are checked whatever else the sweep is asked to do.
      {{"sweep", "--seeds", "1-3", "--vary", "head=5,7", "--shard", "2/2", "--set", "mutations=100001"},
       {"mutations=100001", "mutations must be 0..100000"}},
      {{"sweep", "--seeds", "1-3", "--output", Path("kept.jsonl"), "--resume", "--set", "population=1"},
       {"population=1", "population must be 2..1000"}},
      {{"replay", "--seed", "1", "--set", "generations=1001"}, {"generations=1001", "generations must be 1..1000"}},
      {{"replay", "--seed", "1", "--set", "head=5", "--set", "head=7"}, {"head is given twice", "head must be 3..21"}},
      {{"replay", "--seed", "1", "--vary", "head=5,7"}, {"replay", "--vary head=5,7", "--set"}},
      {{"replay", "--seed", "1", "--set", "head=3"}, {"insertion-sequence transposition", "head=3"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // A sweep without --output gets one pointing into the directory. A sweep that wrongly started
    // work would then create a file, and the snapshot comparison would catch it.
    if (args.front() == "sweep" && std::find(args.begin(), args.end(), "--output") == args.end())
      args.insert(args.end(), {"--output", out});
    // Replay gets everything else it needs, so the settings are the only thing that can be at
    // fault.
    if (args.front() == "replay") args.insert(args.end(), {"--results", Path("results.txt"), "--answer", "y"});
    std::string joined;
    for (const std::string& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    const auto before = Snapshot();
    const LabResult r = RunLabWith(args);
    // Status 2 is the usage-error exit code used throughout these tests.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "") << "work began";
    // Exactly one newline means the whole error fits on a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.err.starts_with("gep-lab: error: ")) << r.err;
    // Each fragment is searched for separately, so the test fixes the content of the message but
    // not its wording order.
    for (const std::string& part : c.says) EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
    EXPECT_EQ(Snapshot(), before) << "a file was made or changed";
  }
}

// head is the first --vary and changes slowest, population changes inside it, and the seeds change
// fastest. A classic value such as population=100 is left out of the description, so 2 × 2
// variants × 5 seeds make 20 lines.
TEST_F(VariantSweepTest, RecordsComeVariantByVariantAndEachVariantInSeedOrderForAnyJobs) {
  std::vector<std::string> expected;
  for (const char* variant :
       {"runs=3 population=50 head=5", "runs=3 head=5", "runs=3 population=50 head=7", "runs=3 head=7"})
    for (std::uint32_t seed = 8; seed <= 12; ++seed)
      expected.push_back(variant + std::string(" seed ") + std::to_string(seed));
  // The shard slices the same list: 20 items in 3 are 7, 7 and 6, across variants.
  const std::vector<std::pair<std::size_t, std::size_t>> slices = {{0, 7}, {7, 14}, {14, 20}};
  const std::atomic<int> noStop = 0;
  // With two jobs, SlowName's uneven delays make later items finish first. Output order must still
  // match the expected order.
  for (const unsigned jobs : {1u, 2u}) {
    SCOPED_TRACE(jobs);
    SweepOptions options;
    options.seeds = {8, 12};
    options.set = {"runs=3"};
    options.vary = {"head=5,7", "population=50,100"};
    options.jobs = jobs;
    std::ostringstream out, err;
    // No output file is set, so the records arrive on out.
    ASSERT_EQ(Sweep(options, {nullptr, &out, &err, false}, noStop, SlowName), 0) << err.str();
    EXPECT_EQ(LinesOf(out.str()), expected);
    for (std::uint32_t k = 1; k <= 3; ++k) {
      // options is reused, so only the shard changes between runs. Each shard output opens with a
      // header line, which is removed before the comparison.
      options.shard = Shard{k, 3};
      std::ostringstream shard;
      ASSERT_EQ(Sweep(options, {nullptr, &shard, &err, false}, noStop, SlowName), 0);
      std::vector<std::string> lines = LinesOf(shard.str());
      ASSERT_FALSE(lines.empty());
      lines.erase(lines.begin());
      // Shard k takes the slice at index k - 1. For example, shard 2 covers expected[7..14).
      const auto [begin, end] = slices[k - 1];
      EXPECT_EQ(lines, std::vector<std::string>(expected.begin() + static_cast<long>(begin),
                                                expected.begin() + static_cast<long>(end)))
          << "shard " << k;
    }
  }
}

// Runs the built engine: the settings field comes from the record writer, and
// what a variant computes from the engine.
TEST_F(VariantSweepTest, EveryRecordNamesItsVariantAndRunsItsNumbers) {
  // This uses the real engine with two populations and two seeds, which gives 4 records. Two jobs
  // check that parallel runs still come out in order.
  const LabResult r = RunLabWith({"sweep", "--seeds", "3-4", "--set", "runs=2", "--set", "generations=4", "--vary",
                                  "population=20,30", "--set", "recombinations=20", "--set", "is_transpositions=5",
                                  "--set", "root_transpositions=5", "--jobs", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = LinesOf(r.out);
  ASSERT_EQ(lines.size(), 4u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].substr(0, 60));
    const ExecutionRecord record = ParseJsonLine(lines[i]);
    // Within each variant the seeds run 3 then 4, so i % 2 picks the seed and i < 2 picks
    // population 20.
    EXPECT_EQ(record.seed, 3 + i % 2);
    ASSERT_TRUE(record.settings) << "the record names no variant";
    // The description lists the settings in a fixed order of its own. That order differs from the
    // one given on the command line, where population came from --vary and recombinations came
    // before the transpositions.
    EXPECT_EQ(DescribeSettings(*record.settings), std::string("runs=2 generations=4 population=") +
                                                      (i < 2 ? "20" : "30") +
                                                      " is_transpositions=5 root_transpositions=5 recombinations=20");
    ASSERT_EQ(record.runs.size(), 2u);
    // generations=4 limits each run's history of best fitness to at most 4 entries.
    for (const RunRecord& run : record.runs) EXPECT_LE(run.bestFitness.size(), 4u);
  }
}

// With no --set or --vary a sweep is the classic experiment, and giving the
// classic values changes nothing: not the records, not the shard header.
TEST_F(VariantSweepTest, ClassicValuesGivenExplicitlyAreTheClassicSweep) {
  // Different job counts on the two sides also show that the number of jobs does not affect the
  // records.
  const LabResult plain = RunLabWith({"sweep", "--seeds", "1-2", "--jobs", "2", "--shard", "1/1"});
  // Every value given here is the classic value, and a --vary with a single value is still just
  // one variant.
  const LabResult given = RunLabWith({"sweep", "--seeds", "1-2", "--jobs", "1", "--shard", "1/1", "--set", "head=15",
                                      "--vary", "functions=AAAOOONNNIIIXXXDDDRRRMMM", "--set", "population=100"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(given.status, 0) << given.err;
  // WithoutTimes removes timing fields, which differ from run to run, before comparing.
  EXPECT_EQ(WithoutTimes(given.out), WithoutTimes(plain.out));
  // The classic sweep's shard header has no variants field at all.
  EXPECT_TRUE(plain.out.starts_with(R"({"sweep":{"seeds":"1-2","shard":"1/1"}})"
                                    "\n"))
      << plain.out.substr(0, 80);
  // Seed 1 of the classic experiment, as it has always been recorded.
  const std::vector<std::string> lines = LinesOf(plain.out);
  // The output is one header line followed by one record per seed.
  ASSERT_EQ(lines.size(), 3u);
  const ExecutionRecord first = ParseJsonLine(lines[1]);
  EXPECT_EQ(first.seed, 1u);
  // These figures are fixed for seed 1: 17 of its 100 runs succeed.
  EXPECT_EQ(first.successfulRuns, 17);
  EXPECT_EQ(first.runs.size(), 100u);
}

// The classic target, threshold and coverage given explicitly are the
// classic sweep too; another target's records carry it as hex, with its
// terminals, and a terminal set lacking its cells runs after one warning.
TEST_F(VariantSweepTest, TargetsAreRecordedAsHexAndATerminalSetLackingCellsIsWarnedOf) {
  const LabResult plain = RunLabWith({"sweep", "--seeds", "3", "--set", "runs=2", "--set", "generations=5"});
  const LabResult given = RunLabWith({"sweep", "--seeds", "3", "--set", "runs=2", "--set", "generations=5", "--set",
                                      "target=FFAAFFAAFFAAFFAAA0AA00A0A0AA00A0", "--set", "coverage=all", "--set",
                                      "hit_threshold=96", "--set", "terminals=cuau1u3"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(given.status, 0) << given.err;
  EXPECT_EQ(WithoutTimes(given.out), WithoutTimes(plain.out));
  // A classic record says nothing about a target.
  EXPECT_EQ(plain.out.find("target"), std::string::npos);

  // This is two targets × two seeds, and one terminal set that is missing cells both targets need.
  // A warning is expected once per variant, not once per seed.
  const LabResult lacking = RunLabWith({"sweep", "--seeds", "3-4", "--set", "runs=2", "--set", "generations=5",
                                        "--vary", "target=parity6,multiplexer6", "--set", "terminals=cbau"});
  ASSERT_EQ(lacking.status, 0) << lacking.err;
  EXPECT_EQ(lacking.err,
            "gep-lab: warning: variant runs=2 generations=5 target=parity6 terminals=cbau: terminals=cbau lack the "
            "cells 1, 2 that target=parity6 depends on, so no expression can reproduce it\n"
            "gep-lab: warning: variant runs=2 generations=5 target=multiplexer6 terminals=cbau: terminals=cbau lack "
            "the cells 1, 2 that target=multiplexer6 depends on, so no expression can reproduce it\n");
  const std::vector<std::string> lines = LinesOf(lacking.out);
  ASSERT_EQ(lines.size(), 4u);
  // There is no shard header here, so lines[0] is the first record, parity6 seed 3. Its settings
  // carry the target as a string of hex digits next to the terminals. No run succeeds.
  EXPECT_NE(lines[0].find(R"("functions":"AAAOOONNNIIIXXXDDDRRRMMM","target":"c33c3cc33cc3c33c3cc3c33cc33c3cc3",)"
                          R"("terminals":"cbau"},"successful_runs":0,)"),
            std::string::npos)
      << lines[0].substr(0, 400);
  // Variants come before seeds, so lines[3] is multiplexer6 seed 4.
  const ExecutionRecord record = ParseJsonLine(lines[3]);
  ASSERT_TRUE(record.settings);
  EXPECT_EQ(DescribeSettings(*record.settings), "runs=2 generations=5 target=multiplexer6 terminals=cbau");
  EXPECT_EQ(record.successfulRuns, 0);
}

// Two variants × three seeds make 6 executions, split over 4 shards.
TEST_F(VariantSweepTest, MergedShardsOfAVariantSweepAreTheWholeSweepTimesAside) {
  const std::vector<std::string> variants = {"--set", "runs=2", "--set", "generations=3", "--vary", "head=5,7"};
  // The lambda uses EXPECT, not ASSERT, so one failed sweep still lets the remaining shards run
  // and be compared.
  const auto sweep = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"sweep", "--seeds", "1-3", "--jobs", "2"};
    args.insert(args.end(), variants.begin(), variants.end());
    args.insert(args.end(), extra.begin(), extra.end());
    const LabResult r = RunLabWith(args);
    EXPECT_EQ(r.status, 0) << r.err;
  };
  sweep({"--output", Path("whole.jsonl")});
  std::string merged;
  std::vector<std::string> files;
  for (const char* k : {"1", "2", "3", "4"}) {
    files.push_back(Path(std::string("s") + k + ".jsonl"));
    sweep({"--shard", std::string(k) + "/4", "--output", files.back()});
    std::vector<std::string> lines = LinesOf(ReadFile(files.back()));
    ASSERT_FALSE(lines.empty());
    // Every shard's header repeats the full list of variants and names its own k/4.
    EXPECT_EQ(lines.front(), std::string(R"({"sweep":{"seeds":"1-3","variants":["runs=2 generations=3 head=5",)"
                                         R"("runs=2 generations=3 head=7"],"shard":")") +
                                 k + "/4\"}}");
    // The header line is skipped, and records are appended in shard order.
    for (std::size_t i = 1; i < lines.size(); ++i) merged += lines[i] + "\n";
  }
  // Putting the shards back together in order must give exactly the single-run file, once times
  // are removed.
  EXPECT_EQ(WithoutTimes(merged), WithoutTimes(ReadFile(Path("whole.jsonl"))));
  EXPECT_EQ(LinesOf(merged).size(), 6u);
  // The compare command must accept the four shards as equal to the whole sweep.
  const LabResult compare =
      RunLabWith({"compare", files[0], files[1], files[2], files[3], "--to", Path("whole.jsonl")});
  EXPECT_EQ(compare.status, 0) << compare.out << compare.err;
}

// The shard files are written by Sweep itself with made-up unsolved records, so their headers are
// real.
TEST_F(VariantSweepTest, ShardsOfSweepsOfOtherVariantsAreRefused) {
  // Shard files as the sweep writes them, with made-up records. Each shard of
  // the 8 executions of two variants holds 2 seeds of one variant.
  const auto shard = [&](const std::string& name, std::vector<std::string> vary, std::uint32_t k) {
    SweepOptions options;
    options.seeds = {1, 4};
    options.vary = std::move(vary);
    options.shard = Shard{k, 4};
    options.output = Path(name);
    std::ostringstream out, err;
    // With seeds 1-4 and two variants there are 8 executions. Shard k of 4 therefore holds 2 seeds
    // of one variant.
    const std::atomic<int> noStop = 0;
    EXPECT_EQ(Sweep(options, {nullptr, &out, &err, false}, noStop,
                    [](const Shape& v, std::uint32_t s) { return UnsolvedLine(v, s); }),
              0)
        << err.str();
    return Path(name);
  };
  const std::string a1 = shard("a1", {"head=5,7"}, 1);
  const std::string a2 = shard("a2", {"head=5,7"}, 2);
  // "05" describes the same head as "5", so this shard belongs to the same sweep as a1.
  const std::string spelled = shard("spelled", {"head=05,7"}, 2);
  // Each remaining file differs from a1's sweep in variant order, a value, having no variants at
  // all, or having an extra --vary.
  const std::string reordered = shard("reordered", {"head=7,5"}, 2);
  const std::string other = shard("other", {"head=5,9"}, 2);
  const std::string classic = shard("classic", {}, 2);
  const std::string wider = shard("wider", {"head=5,7", "runs=1,2"}, 2);

  for (const std::string command : {"summary", "report"}) {
    SCOPED_TRACE(command);
    const auto run = [&](std::vector<std::string> inputs) {
      std::vector<std::string> args = {command};
      args.insert(args.end(), inputs.begin(), inputs.end());
      // report also needs --html. The file is deleted before each run, so the exists check below
      // proves that a refused report wrote nothing.
      if (command == "report") args.insert(args.end(), {"--html", Path("r.html")});
      fs::remove(Path("r.html"));
      return RunLabWith(args);
    };
    LabResult r = run({a1, a2});
    EXPECT_EQ(r.status, 0) << r.err;
    r = run({a1, spelled});
    EXPECT_EQ(r.status, 0) << "one sweep, however its values were spelled: " << r.err;
    for (const std::string& stranger : {reordered, other, classic, wider}) {
      SCOPED_TRACE(stranger);
      r = run({a1, stranger});
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find("shards of different sweeps do not merge"), std::string::npos) << r.err;
      EXPECT_FALSE(fs::exists(Path("r.html")));
    }
  }
  // The refusal names the variants and shard count of both sweeps, so the user can see which file
  // belongs to which.
  const LabResult r = RunLabWith({"summary", a1, other});
  EXPECT_NE(r.err.find("of the variants head=5, head=9 in 4 shards"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("of the variants head=5, head=7 in 4 shards"), std::string::npos) << r.err;
}

TEST(ShardHeaderVariants, ReadBackAsWrittenAndMalformedListsRefused) {
  ShardHeader header;
  header.seeds = {1, 9};
  header.shard = {2, 3};
  Shape five;
  five.head = 5;
  Shape small;
  small.population = 50;
  SetFunctionEntries(small, "AOM");
  // The classic Shape is written as "classic". Other variants list only their non-classic
  // settings.
  header.variants = {five, Shape{}, small};
  const std::string line = ShardHeaderLine(header);
  EXPECT_EQ(line,
            R"({"sweep":{"seeds":"1-9","variants":["head=5","classic","population=50 functions=AOM"],"shard":"2/3"}})");
  const ShardHeader back = ParseShardHeader(line);
  EXPECT_EQ(back.variants, header.variants);
  EXPECT_EQ(back.seeds.first, 1u);
  EXPECT_EQ(back.shard.index, 2u);
  // A header written without variants reads back as a single classic variant.
  EXPECT_EQ(ParseShardHeader(R"({"sweep":{"seeds":"1-9","shard":"2/3"}})").variants, std::vector<Shape>{Shape{}});

  // Besides the obviously malformed lists (not an array, a number, an empty list, out-of-range
  // values, unknown or incomplete settings), lists that are only spelled differently are refused
  // too. This includes a classic value written out, a trailing space, a variant repeated, or two
  // settings in a single variant ordered differently from how the writer lists them.
  for (const char* variants : {R"([])", R"("head=5")", R"([5])", R"(["head=2"])", R"(["head=5 head=7"])",
                               R"(["head=5",  "head=5"])", R"(["head=5 population=50"])", R"(["head=15"])",
                               R"(["head=5 "])", R"(["head"])", R"(["size=5"])", R"(["head=4"])"}) {
    SCOPED_TRACE(variants);
    EXPECT_THROW(
        ParseShardHeader(std::string(R"({"sweep":{"seeds":"1-9","variants":)") + variants + R"(,"shard":"2/3"}})"),
        LabError);
  }
}

// There are 2 variants × 20 seeds, so 40 executions. The stop comes during head=7 seed 4, which is
// execution 20 + 4 = 24.
TEST_F(VariantSweepTest, AResumeTakesEachRecordForItsOwnVariantAndSeed) {
  const std::string output = Path("s.jsonl");
  SweepOptions options;
  options.seeds = {1, 20};
  options.set = {"runs=3"};
  options.vary = {"head=5,7"};
  options.jobs = 1;
  options.output = output;
  std::atomic<int> stop = 0;
  Shape stopAt;
  stopAt.runs = 3;
  stopAt.head = 7;
  const auto stopping = [&](const Shape& variant, std::uint32_t seed) {
    // Setting the flag from inside an execution mimics a signal arriving mid-sweep.
    if (variant == stopAt && seed == 4) stop = SIGTERM;  // the 24th execution
    return UnsolvedLine(variant, seed);
  };
  std::ostringstream out, err;
  // The exit status follows the shell convention of 128 plus the signal number.
  ASSERT_EQ(Sweep(options, {nullptr, &out, &err, false}, stop, stopping), 128 + SIGTERM);
  // The executions already taken when the stop came are finished too.
  const fs::path partial = fs::directory_iterator(dir_.Path())->path();
  const std::size_t kept = LinesOf(ReadFile(partial)).size();
  // At least the 24 executions up to the stop are kept, and the sweep cannot have finished all 40.
  ASSERT_GE(kept, 24u);
  ASSERT_LT(kept, 40u);
  // All 20 head=5 records come first, so record number kept is head=7 seed kept - 20. For example,
  // 24 kept gives seed 4.
  EXPECT_NE(err.str().find("after " + std::to_string(kept) + " of 40 executions; the records of the first " +
                           std::to_string(kept) + ", up to seed " + std::to_string(kept - 20) +
                           " of variant runs=3 head=7, are in " + partial.string() + "\n"),
            std::string::npos)
      << err.str();
  // The suggested command repeats the original options and adds --resume. It must be given in
  // exactly this form.
  EXPECT_NE(err.str().find("to go on: gep-lab sweep --seeds 1-20 --set runs=3 --vary head=5,7 --output " + output +
                           " --resume --jobs 1\n"),
            std::string::npos)
      << err.str();

  // The file also holds a record of a variant this sweep does not run.
  Shape stranger = stopAt;
  // This record belongs to head=9, a variant the sweep does not run. A resume must keep it but not
  // count it.
  stranger.head = 9;
  WriteFile(partial, ReadFile(partial) + UnsolvedLine(stranger, 30) + "\n");

  std::vector<std::pair<int, std::uint32_t>> ran;
  const std::atomic<int> noStop = 0;
  options.resume = true;
  std::ostringstream err2;
  ASSERT_EQ(Sweep(options, {nullptr, &out, &err2, false}, noStop,
                  [&](const Shape& variant, std::uint32_t seed) {
                    ran.emplace_back(variant.head, seed);
                    return UnsolvedLine(variant, seed);
                  }),
            0)
      << err2.str();
  // Only records of this sweep's variants count toward the 40. The stranger is reported separately
  // as kept.
  EXPECT_EQ(err2.str(),
            "gep-lab: resuming: " + std::to_string(kept) + " of 40 records already done, 1 other record kept\n");
  std::vector<std::pair<int, std::uint32_t>> rest;
  // Only the remaining head=7 seeds run. A record of one variant never stands in for the same seed
  // of another variant.
  for (std::uint32_t seed = static_cast<std::uint32_t>(kept - 20) + 1; seed <= 20; ++seed) rest.emplace_back(7, seed);
  EXPECT_EQ(ran, rest) << "only the executions not done run, and each record counts for its own variant";
  std::string whole;
  for (const int head : {5, 7}) {
    Shape variant = stopAt;
    variant.head = head;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) whole += UnsolvedLine(variant, seed) + "\n";
  }
  // Once the resume finishes, the file holds every record in variant-then-seed order, and the
  // stranger is moved to the end.
  EXPECT_EQ(ReadFile(output), whole + UnsolvedLine(stranger, 30) + "\n") << "the stranger is kept, after the others";
}

// Records written before there were variants name none: they are the classic
// experiment's, a classic sweep resumes from them, and another keeps them.
TEST_F(VariantSweepTest, ARecordNamingNoVariantResumesTheClassicSweepOnly) {
  // This record has no settings, like those written before variants existed.
  ExecutionRecord old;
  old.seed = 2;
  old.runs = UnsolvedRuns(107);
  const std::string oldLine = ToJsonLine(old);
  for (const bool classic : {true, false}) {
    SCOPED_TRACE(classic);
    const std::string output = Path(classic ? "classic.jsonl" : "variant.jsonl");
    WriteFile(output, oldLine + "\n");
    SweepOptions options;
    options.seeds = {1, 3};
    if (!classic) options.set = {"head=5"};
    options.output = output;
    options.resume = true;
    options.jobs = 1;
    std::vector<std::uint32_t> ran;
    std::ostringstream out, err;
    const std::atomic<int> noStop = 0;
    ASSERT_EQ(Sweep(options, {nullptr, &out, &err, false}, noStop,
                    [&](const Shape& variant, std::uint32_t seed) {
                      ran.push_back(seed);
                      return UnsolvedLine(variant, seed);
                    }),
              0);
    // The classic sweep counts the old seed-2 record and skips that seed. The head=5 sweep does
    // not count it and runs all three seeds.
    EXPECT_EQ(ran, classic ? std::vector<std::uint32_t>({1, 3}) : std::vector<std::uint32_t>({1, 2, 3}));
    const std::vector<std::string> lines = LinesOf(ReadFile(output));
    // Classic: the old record plus 2 new ones. Variant: the old record plus 3 new ones.
    ASSERT_EQ(lines.size(), classic ? 3u : 4u);
    // In the classic file the old record sits in seed order between seeds 1 and 3. In the variant
    // file it stays at the front.
    EXPECT_EQ(lines[classic ? 1 : 0], oldLine);
  }
}

// Whatever the executions under way when the stop came, the records out and
// the commands given cover the shard's work exactly once.
TEST(VariantSweepStop, OnStandardOutputSaysHowToRunTheRestOfEachVariant) {
  SweepOptions options;
  options.seeds = {1, 20};
  options.set = {"runs=3"};
  options.vary = {"head=5,6,7"};
  // Three heads × 20 seeds make 60 executions. Half of them form shard 1.
  options.shard = Shard{1, 2};  // the first 30 of the 60 executions: head 5, and seeds 1-10 of head 6
  // One worker takes at most 8 executions beyond the emitted ones: the stop
  // comes well before the end of the shard.
  options.jobs = 1;
  std::atomic<int> stop = 0;
  const auto stopAt3 = [&](const Shape& variant, std::uint32_t seed) {
    // Seed 3 first appears in head=5, so the stop is raised early in the shard.
    if (seed == 3) stop = SIGINT;
    return SlowName(variant, seed);
  };
  std::ostringstream out, err;
  ASSERT_EQ(Sweep(options, {nullptr, &out, &err, false}, stop, stopAt3), 128 + SIGINT);
  std::vector<std::string> covered = LinesOf(out.str());
  ASSERT_FALSE(covered.empty());
  EXPECT_TRUE(IsShardHeaderLine(covered.front()));
  covered.erase(covered.begin());
  // emitted counts only the records that reached standard output, not the shard header.
  const std::size_t emitted = covered.size();
  // Seeds 1-3 of head=5 were already taken when the stop came, and the shard's 30 executions
  // cannot all be done.
  ASSERT_GE(emitted, 3u);
  ASSERT_LT(emitted, 30u);

  std::vector<std::string> said = LinesOf(err.str());
  ASSERT_GE(said.size(), 2u);
  // The end of the last emitted record, starting at "seed", and its variant, the part before "
  // seed", must be named exactly as they appear.
  EXPECT_EQ(said[0], "gep-lab: stopped by SIGINT after " + std::to_string(emitted) +
                         " of 30 executions; the records of the first " + std::to_string(emitted) + ", up to " +
                         covered.back().substr(covered.back().find("seed")) + " of variant " +
                         covered.back().substr(0, covered.back().find(" seed")) + ", went to standard output");
  // Each later line is a command for one variant's run of seeds. Its range is added after the
  // emitted records, so the final comparison can check them together.
  for (std::size_t i = 1; i < said.size(); ++i) {
    SCOPED_TRACE(said[i]);
    const std::string opening =
        i == 1 ? "gep-lab: to go on: gep-lab sweep --seeds " : "gep-lab: and then: gep-lab sweep --seeds ";
    ASSERT_TRUE(said[i].starts_with(opening));
    unsigned first = 0, last = 0, head = 0;
    const std::string rest = said[i].substr(opening.size());
    // "A-B" or, for a single seed, "A".
    const int read = std::sscanf(rest.c_str(), "%u-%u --set runs=3 --set head=%u --jobs 1", &first, &last, &head);
    if (read != 3) {
      ASSERT_EQ(std::sscanf(rest.c_str(), "%u --set runs=3 --set head=%u --jobs 1", &first, &head), 2);
      last = first;
    }
    // The command must end at --jobs 1 with nothing after it, so a trailing option could not go
    // unnoticed by sscanf.
    EXPECT_TRUE(rest.ends_with("head=" + std::to_string(head) + " --jobs 1"));
    for (unsigned seed = first; seed <= last; ++seed)
      covered.push_back("runs=3 head=" + std::to_string(head) + " seed " + std::to_string(seed));
  }
  std::vector<std::string> shard;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) shard.push_back("runs=3 head=5 seed " + std::to_string(seed));
  for (std::uint32_t seed = 1; seed <= 10; ++seed) shard.push_back("runs=3 head=6 seed " + std::to_string(seed));
  // The emitted records followed by the commanded ranges must equal the shard's 30 items in order.
  // That means no seed is lost and none is repeated.
  EXPECT_EQ(covered, shard);
}

}  // namespace
}  // namespace gep::lab
