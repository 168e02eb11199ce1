// Shards of a sweep end to end: the runs, their files, and the readers.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "lab/commands/cli.hpp"
#include "lab/commands/sweep_command.hpp"
#include "lab/record_lines.hpp"
#include "lab/records/compare.hpp"
#include "lab/records/record_json.hpp"
#include "lab/records/shard_header.hpp"
#include "lab/run_lab.hpp"
#include "lab/unsolved_line.hpp"
#include "lab/without_times.hpp"
#include "support/files.hpp"

namespace gep::lab {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Counts newline characters, so a last line without its line end is not counted; the tests use it
// both for records plus a header and to check that an error message is a single line.
std::size_t Lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Everything but the shard headers, in the order given.
std::string Records(const std::vector<std::string>& files) {
  // Kept lines are joined in file order, and each gets back the '\n' that getline strips, so the
  // result ends in a newline even if a file's last line had none.
  std::string merged;
  for (const std::string& file : files) {
    std::istringstream in(ReadFile(file));
    for (std::string line; std::getline(in, line);)
      if (!IsShardHeaderLine(line)) merged += line + "\n";
  }
  return merged;
}

// Each test gets a fresh TempDir, and SetUp stops the test if it could not be made, so Path()
// always names a file inside an empty directory.
class ShardSweepTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.Valid()); }
  std::string Path(const std::string& name) const { return dir_.File(name); }
  TempDir dir_;
};

// A whole sweep of seeds 11-17 is the reference; three shards of the same seeds must add up to it.
TEST_F(ShardSweepTest, MergedShardsAreTheWholeSweepByteForByteTimesAside) {
  ASSERT_EQ(RunLabWith({"sweep", "--seeds", "11-17", "--jobs", "2", "--output", Path("whole.jsonl")}).status, 0);
  std::vector<std::string> shards;
  // Each pass writes shard k/3 to sK.jsonl, with the same seeds and jobs as the whole sweep.
  for (const char* k : {"1", "2", "3"}) {
    shards.push_back(Path(std::string("s") + k + ".jsonl"));
    const LabResult r = RunLabWith(
        {"sweep", "--seeds", "11-17", "--shard", std::string(k) + "/3", "--jobs", "2", "--output", shards.back()});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // 7 in 3: the first shard takes the odd one, and each file names itself first.
  EXPECT_EQ(Lines(ReadFile(shards[0])), 1u + 3u);
  // Shard 3 holds its header and 2 records, and shard 2 also gets 2, so 3 + 2 + 2 covers all 7
  // seeds.
  EXPECT_EQ(Lines(ReadFile(shards[2])), 1u + 2u);
  // The header names the full seed range and this shard; the raw string plus "\n" is the exact
  // first line of the file.
  EXPECT_TRUE(ReadFile(shards[1]).starts_with(R"({"sweep":{"seeds":"11-17","shard":"2/3"}})"
                                              "\n"));
  // With headers dropped and times stripped, the shards joined in order 1, 2, 3 must equal the
  // whole file byte for byte.
  EXPECT_EQ(WithoutTimes(Records(shards)), WithoutTimes(ReadFile(Path("whole.jsonl"))));

  // compare reads shard files joined as one stream.
  std::istringstream joined(ReadFile(shards[0]) + ReadFile(shards[1]) + ReadFile(shards[2]));
  std::istringstream whole(ReadFile(Path("whole.jsonl")));
  // Here the header lines stay in the joined stream, so CompareSweeps must read past them and
  // still find the same 7 records.
  const Comparison c = CompareSweeps(joined, "shards", whole, "whole");
  EXPECT_TRUE(c.same) << c.verdict;

  // ... and given as the files of one side.
  LabResult r = RunLabWith({"compare", shards[0], shards[1], shards[2], "--to", Path("whole.jsonl")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("agree: 7 records"), std::string::npos) << r.out;
  // Swapping shards 1 and 2 puts the records out of seed order, which compare reports as a
  // disagreement (status 1), not a usage error.
  r = RunLabWith({"compare", shards[1], shards[0], shards[2], "--to", Path("whole.jsonl")});
  EXPECT_EQ(r.status, 1) << "shards out of order are not the sweep";
  r = RunLabWith({"compare", shards[0], shards[1], "--to", Path("whole.jsonl")});
  EXPECT_EQ(r.status, 1) << "a missing shard went unnoticed";
  // With no --to there is nothing to compare against, which is a usage error (status 2).
  EXPECT_EQ(RunLabWith({"compare", shards[0], shards[1], shards[2]}).status, 2);
}

TEST_F(ShardSweepTest, AShardWithNoSeedsHoldsItsHeaderAloneAndAnInterruptedShardResumes) {
  std::ostringstream out, err;
  std::istringstream in;
  // The console's input stream is empty; out and err collect what Sweep prints, and err is
  // searched below.
  const LabConsole console{&in, &out, &err, false};
  // Stays 0 throughout, so no sweep that takes it is ever asked to stop.
  std::atomic<int> never{0};
  SweepOptions empty;
  empty.seeds = {1, 2};
  // Two seeds spread over three shards leave shard 3 without any, yet Sweep must still succeed and
  // write the header.
  empty.shard = Shard{3, 3};
  empty.output = Path("empty.jsonl");
  ASSERT_EQ(Sweep(empty, console, never,
                  [](const Shape&, std::uint32_t) -> std::string {
                    ADD_FAILURE() << "ran";
                    return "";
                  }),
            0);
  EXPECT_EQ(ReadFile(Path("empty.jsonl")), R"({"sweep":{"seeds":"1-2","shard":"3/3"}})"
                                           "\n");

  SweepOptions options;
  options.seeds = {1, 3000};
  options.shard = Shard{2, 3};  // seeds 1001..2000
  options.jobs = 1;
  options.output = Path("s2.jsonl");
  std::atomic<int> stop{0};
  // Raises SIGTERM in the stop flag while seed 1010 is handled, so the sweep stops part way
  // through its shard.
  const auto stopAt1010 = [&](const Shape&, std::uint32_t seed) {
    if (seed == 1010) stop = SIGTERM;
    return UnsolvedLine(seed);
  };
  // An interrupted sweep exits with 128 plus the signal number, as a shell reports a process
  // killed by that signal.
  EXPECT_EQ(Sweep(options, console, stop, stopAt1010), 128 + SIGTERM);
  // The output name itself is not created by an interrupted run.
  EXPECT_FALSE(fs::exists(Path("s2.jsonl")));
  // The error stream gives the command to go on with; the original seed range, the shard and the
  // output must all appear in it.
  EXPECT_NE(err.str().find("--seeds 1-3000 --shard 2/3 --output"), std::string::npos) << err.str();

  options.resume = true;
  std::vector<std::uint32_t> ran;
  ASSERT_EQ(Sweep(options, console, never,
                  [&](const Shape&, std::uint32_t seed) {
                    ran.push_back(seed);
                    return UnsolvedLine(seed);
                  }),
            0);
  // Only the rest of the shard's own seeds run again.
  ASSERT_FALSE(ran.empty());
  // Seeds recorded before the stop are kept, so the resumed run starts after 1001.
  EXPECT_GT(ran.front(), 1001u);
  EXPECT_EQ(ran.back(), 2000u);
  std::string expected = R"({"sweep":{"seeds":"1-3000","shard":"2/3"}})"
                         "\n";
  // UnsolvedLine records carry no times, so the resumed file can be checked exactly: the header,
  // then every seed of shard 2/3 in order, each once.
  for (std::uint32_t seed = 1001; seed <= 2000; ++seed) expected += UnsolvedLine(seed) + "\n";
  EXPECT_EQ(ReadFile(Path("s2.jsonl")), expected);
}

TEST_F(ShardSweepTest, BadShardsExitTwoBeforeAnyWork) {
  // The cases are index 0, index above the count, count 0, non-numbers, two --shard options
  // (different and equal), an empty value, and three parts.
  const std::vector<std::vector<std::string>> cases = {{"--shard", "0/3"},
                                                       {"--shard", "4/3"},
                                                       {"--shard", "1/0"},
                                                       {"--shard", "a/b"},
                                                       {"--shard", "1/3", "--shard", "2/3"},
                                                       {"--shard", "1/3", "--shard", "1/3"},
                                                       {"--shard", ""},
                                                       {"--shard", "1/3/3"}};
  for (const auto& shard : cases) {
    std::vector<std::string> args = {"sweep", "--seeds", "1-3", "--output", Path("s.jsonl")};
    args.insert(args.end(), shard.begin(), shard.end());
    SCOPED_TRACE(args.back());
    const LabResult r = RunLabWith(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Lines(r.err), 1u) << r.err;
    // Checks the directory is still empty: no output, lock or partial file was made before the
    // error.
    EXPECT_TRUE(fs::is_empty(dir_.Path())) << "work began";
  }
}

TEST_F(ShardSweepTest, SummaryAndReportNameMissingShardsAndRefuseOtherSweeps) {
  // Writes a shard file by hand: the given header, then one UnsolvedLine per seed from first to
  // last inclusive; returns its path.
  const auto shard = [&](const std::string& name, const std::string& header, std::uint32_t first, std::uint32_t last) {
    std::string text = header + "\n";
    for (std::uint32_t seed = first; seed <= last; ++seed) text += UnsolvedLine(seed) + "\n";
    WriteFile(Path(name), text);
    return Path(name);
  };
  // The three shards of seeds 1-9 hold 1-3, 4-6 and 7-9.
  const std::string s1 = shard("a1", R"({"sweep":{"seeds":"1-9","shard":"1/3"}})", 1, 3);
  const std::string s2 = shard("a2", R"({"sweep":{"seeds":"1-9","shard":"2/3"}})", 4, 6);
  const std::string s3 = shard("a3", R"({"sweep":{"seeds":"1-9","shard":"3/3"}})", 7, 9);
  // Same shard number, but its header names seeds 1-12, so it belongs to a different sweep.
  const std::string other = shard("b2", R"({"sweep":{"seeds":"1-12","shard":"2/3"}})", 5, 8);
  // The header names shard 4 of 3, which no sweep has.
  const std::string bad = shard("bad", R"({"sweep":{"seeds":"1-9","shard":"4/3"}})", 10, 10);

  LabResult r = RunLabWith({"summary", s1});
  ASSERT_EQ(r.status, 0) << r.err;
  // Given shard 1 alone, summary names both shards it lacks.
  EXPECT_NE(r.out.find("Shards: 2 of 3 missing: 2/3, 3/3\n"), std::string::npos) << r.out;
  // Shards given out of order still make the whole sweep for summary.
  r = RunLabWith({"summary", s3, s1, s2});
  EXPECT_NE(r.out.find("Shards: all 3 of the sweep\n"), std::string::npos) << r.out;

  ASSERT_EQ(RunLabWith({"report", s1, s3, "--html", Path("r.html")}).status, 0);
  EXPECT_NE(ReadFile(Path("r.html")).find("1 of 3 missing: 2/3"), std::string::npos);

  // Mixing sweeps, giving the same shard twice, and an impossible shard are each refused by both
  // commands with a one-line usage error.
  for (const std::string command : {"summary", "report"})
    for (const auto& inputs : {std::vector<std::string>{s1, other}, {s1, s1}, {bad}}) {
      SCOPED_TRACE(command + " " + inputs.back());
      std::vector<std::string> args = {command};
      args.insert(args.end(), inputs.begin(), inputs.end());
      if (command == "report") args.insert(args.end(), {"--html", Path("mixed.html")});
      r = RunLabWith(args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(Lines(r.err), 1u) << r.err;
      // The HTML is checked after every refusal, showing that report refuses before writing
      // anything.
      EXPECT_FALSE(fs::exists(Path("mixed.html")));
    }
  // The message for mixed sweeps says why they cannot be read together.
  EXPECT_NE(RunLabWith({"summary", s1, other}).err.find("different sweeps"), std::string::npos);
}

}  // namespace
}  // namespace gep::lab
