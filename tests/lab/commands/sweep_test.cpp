/*
 * Tests the ordered scheduler RunInOrder and the Sweep command built on it. SlowEcho gives items
 * uneven cost so that later items often finish first; with it the tests show that emits stay in
 * item order for any job count, that progress ends at the total, and that a thrown execution, a
 * thrown emit or a stop signal ends the run with only finished work handed on. Sweep is driven
 * mostly through FakeLine executions, which build records without the engine, so the expected
 * bytes can be rebuilt per seed. With these the tests check per-record flushing, refusal of bad
 * outputs before any execution, what a stop leaves and says, and a resume that completes the same
 * file.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lab/commands/sweep_command.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/common/lab_version.hpp"
#include "lab/record_lines.hpp"
#include "lab/records/record_json.hpp"
#include "lab/running/sweep_scheduler.hpp"
#include "lab/without_times.hpp"
#include "support/files.hpp"

namespace gep::lab {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::TempDir;

// Uneven work, so that later items often finish before earlier ones.
std::string SlowEcho(std::uint64_t item) {
  // The atomic keeps the busy loop from being dropped as dead work.
  std::atomic<std::uint64_t> spin = 0;
  // The spin count is (item * 7919) % 13 times 20000. Item 0 spins 0 times, item 1 gets 7919 % 13
  // = 2, so 40000 adds, and item 2 gets 15838 % 13 = 4, so 80000 adds.
  for (std::uint64_t i = 0; i < (item * 7919u) % 13u * 20000u; ++i) spin.fetch_add(i, std::memory_order_relaxed);
  return std::to_string(item);
}

// Runs the scheduler with no progress callback and gathers every emitted string in the order
// handed on.
std::vector<std::string> Collect(std::uint64_t count, unsigned jobs, const ExecuteItem& execute) {
  std::vector<std::string> emitted;
  RunInOrder(
      count, jobs, execute, [&](const std::string& s) { emitted.push_back(s); }, nullptr);
  return emitted;
}

TEST(SweepScheduler, EmitsInItemOrderWhateverTheNumberOfJobs) {
  std::vector<std::string> expected;
  for (std::uint64_t i = 0; i < 296; ++i) expected.push_back(std::to_string(i));
  // The job counts include 1000, far more than the 296 items, so surplus workers must not disturb
  // the order.
  for (const unsigned jobs : {1u, 2u, 3u, 8u, 1000u}) {
    SCOPED_TRACE(jobs);
    EXPECT_EQ(Collect(296, jobs, SlowEcho), expected);
  }
  // One item with four jobs emits just "0", and zero items emit nothing.
  EXPECT_EQ(Collect(1, 4, SlowEcho), std::vector<std::string>{"0"});
  EXPECT_EQ(Collect(0, 4, SlowEcho), std::vector<std::string>{});
}

TEST(SweepScheduler, ReportsProgressUpToTheEnd) {
  std::vector<std::uint64_t> reports;
  RunInOrder(
      50, 3, SlowEcho, [](const std::string&) {}, [&](std::uint64_t done) { reports.push_back(done); });
  ASSERT_FALSE(reports.empty());
  // The last report must be the full count of 50, and the reports must never go down.
  EXPECT_EQ(reports.back(), 50u);
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
}

TEST(SweepScheduler, AFailingExecutionStopsTheSweepAndIsRethrown) {
  for (const unsigned jobs : {1u, 2u, 4u}) {
    SCOPED_TRACE(jobs);
    std::vector<std::string> emitted;
    const auto execute = [](std::uint64_t item) {
      if (item == 30) throw std::runtime_error("item 30 failed");
      return SlowEcho(item);
    };
    EXPECT_THROW(RunInOrder(
                     300, jobs, execute, [&](const std::string& s) { emitted.push_back(s); }, nullptr),
                 std::runtime_error);
    // Item 30 throws, so at most items 0 to 29 can be emitted. The loop below checks that whatever
    // was emitted is a gapless run from 0.
    ASSERT_LE(emitted.size(), 30u);
    for (std::size_t i = 0; i < emitted.size(); ++i) EXPECT_EQ(emitted[i], std::to_string(i));
  }
}

TEST(SweepScheduler, AFailingEmitStopsTheSweepAndIsRethrown) {
  std::atomic<int> executed = 0;
  const auto execute = [&](std::uint64_t item) {
    ++executed;
    return SlowEcho(item);
  };
  // The very first emit throws. Fewer than 1000 of the 100001 items may have been executed by
  // then, so the workers must notice the failure quickly.
  EXPECT_THROW(RunInOrder(
                   100001, 2, execute, [](const std::string&) { throw LabError("disk full"); }, nullptr),
               LabError);
  EXPECT_LT(executed.load(), 1000) << "workers ran on far past the failure";
}

TEST(SweepScheduler, AStopLetsTheExecutionsUnderWayFinishAndStartsNoOther) {
  for (const unsigned jobs : {1u, 2u, 4u}) {
    SCOPED_TRACE(jobs);
    std::atomic<int> stop = 0;
    std::atomic<int> executed = 0;
    std::vector<std::string> emitted;
    const auto execute = [&](std::uint64_t item) {
      ++executed;
      // The stop is raised from inside item 10's execution, yet that item still finishes.
      if (item == 10) stop = SIGINT;
      return SlowEcho(item);
    };
    const std::uint64_t count = RunInOrder(
        99991, jobs, execute, [&](const std::string& s) { emitted.push_back(s); }, nullptr, &stop);
    EXPECT_EQ(count, emitted.size());
    // The returned count, the emits and the executions started must all agree: work already
    // started is never dropped.
    EXPECT_EQ(static_cast<int>(count), executed.load()) << "every execution started is finished and handed on";
    // Items 0 to 10 are at least 11 records. Fewer than 100 shows that new work stops soon after
    // the signal.
    EXPECT_GE(count, 11u);
    EXPECT_LT(count, 100u);
    for (std::size_t i = 0; i < emitted.size(); ++i) EXPECT_EQ(emitted[i], std::to_string(i));
  }
}

TEST(SweepScheduler, DefaultJobsAreTheCoresThisProcessMayUse) {
  unsigned whenPinned = 0;
  // Pinned on a thread of its own, so the rest of the tests keep their cores.
  std::thread pinned([&] {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int first = 0;
    while (!CPU_ISSET(first, &allowed)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    // Called on the pinned thread, DefaultJobs must read that thread's single allowed CPU and
    // return 1.
    whenPinned = DefaultJobs();
  });
  pinned.join();
  EXPECT_EQ(whenPinned, 1u);
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  // Back on the unpinned thread, the default must equal the number of CPUs in its mask.
  EXPECT_EQ(DefaultJobs(), static_cast<unsigned>(CPU_COUNT(&allowed)));
}

// Every Sweep call here writes to the given out and err streams through this console.
LabConsole Console(std::ostream& out, std::ostream& err) { return {nullptr, &out, &err, false}; }

TEST(Sweep, SameBytesForOneAndTwoJobs) {
  SweepOptions options;
  // Three consecutive seeds run through the real engine, once with one job and once with two.
  options.seeds = {1700000000u, 1700000002u};
  options.jobs = 1;
  const std::atomic<int> noStop = 0;
  std::ostringstream one, two, err;
  EXPECT_EQ(Sweep(options, Console(one, err), noStop), 0);
  options.jobs = 2;
  EXPECT_EQ(Sweep(options, Console(two, err), noStop), 0);
  EXPECT_EQ(err.str(), "");

  const std::string a = WithoutTimes(one.str());
  EXPECT_EQ(a, WithoutTimes(two.str()));
  // If stripping the times changed nothing, the comparison above proved nothing, so the raw text
  // must differ.
  EXPECT_NE(one.str(), a) << "the times were not there to remove";
  std::istringstream lines(one.str());
  std::string line;
  std::uint32_t seed = options.seeds.first;
  while (std::getline(lines, line)) {
    const ExecutionRecord record = ParseJsonLine(line);
    EXPECT_EQ(record.seed, seed++);
    EXPECT_EQ(record.runs.size(), 100u);
    EXPECT_EQ(record.version, BuildVersion());
    ASSERT_TRUE(record.cpuSeconds);
    // The CPU the execution's own thread used: some, and not more than it took.
    EXPECT_GT(*record.cpuSeconds, 0.0);
    EXPECT_LE(*record.cpuSeconds, record.elapsedSeconds + 0.002);
  }
  // The seed must end one past the last, so exactly three records came out, in seed order.
  EXPECT_EQ(seed, options.seeds.last + 1);
}

// A stream that notes what it held each time it was flushed.
class FlushLog : public std::stringbuf {
 public:
  // Each entry is the whole text held at the moment of a flush.
  std::vector<std::string> flushes;

 protected:
  // A flush calls sync. Recording str() here captures everything written so far, not just the new
  // part.
  int sync() override {
    flushes.push_back(str());
    return 0;
  }
};

std::string FakeLine(const Shape& variant, std::uint32_t seed) {
  ExecutionRecord record;
  record.seed = seed;
  record.settings = variant;
  // The runs come from UnsolvedFitness of the seed and variant, so the same seed and variant
  // always give the same line.
  record.runs = UnsolvedRuns(UnsolvedFitness(seed, variant), variant);
  // Fake times vary with the seed: for example seed 10 gives 0.001 * (10 % 7) = 0.003 seconds.
  record.elapsedSeconds = 0.001 * (seed % 7);
  return ToJsonLine(record);
}

std::string FakeLine(std::uint32_t seed) { return FakeLine(Shape{}, seed); }

// An execution that raises `signal` as the sweep reaches seed `at`.
auto StopAt(std::atomic<int>& stop, std::uint32_t at, int signal) {
  // The returned execution holds stop by reference, so the caller's atomic must outlive it.
  return [&stop, at, signal](const Shape&, std::uint32_t seed) {
    if (seed == at) stop = signal;
    return FakeLine(seed);
  };
}

TEST(Sweep, EachRecordIsPassedOnWholeAsSoonAsItIsDone) {
  FlushLog log;
  std::ostream out(&log);
  std::ostringstream err;
  SweepOptions options;
  options.seeds = {40, 49};
  // Three jobs over ten seeds (40 to 49) let records finish out of order, yet the flushes must
  // follow seed order.
  options.jobs = 3;
  const std::atomic<int> noStop = 0;
  ASSERT_EQ(Sweep(options, Console(out, err), noStop, [](const Shape& v, std::uint32_t s) { return FakeLine(v, s); }),
            0);
  std::string expected;
  std::vector<std::string> afterEach;
  // expected += returns the grown string, so afterEach[i] is the whole text after record i.
  for (std::uint32_t seed = 40; seed <= 49; ++seed) afterEach.push_back(expected += FakeLine(seed) + "\n");
  // One flush per record, each ending on its line end, in seed order.
  EXPECT_EQ(std::vector<std::string>(log.flushes.begin(),
                                     log.flushes.begin() + std::min<std::size_t>(log.flushes.size(), 10)),
            afterEach);
  EXPECT_EQ(log.str(), expected);
}

TEST(Sweep, ABadOutputCostsNoExecution) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  fs::create_directory(dir.Path() / "folder");
  std::atomic<int> executed = 0;
  const auto counting = [&](const Shape&, std::uint32_t seed) {
    ++executed;
    return FakeLine(seed);
  };
  const std::atomic<int> noStop = 0;
  const struct {
    std::optional<std::string> output;
    bool resume;
    const char* says;
  } cases[] = {
      {"", false, "the name is empty"},
      {dir.File("missing/s.jsonl"), false, "does not exist"},
      {dir.File("folder"), false, "it is a directory"},
      {std::nullopt, true, "--resume needs --output"},
      {"-", true, "--resume needs --output"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    SweepOptions options;
    // A million seeds: any execution would show in executed, which must stay 0 because the output
    // is refused first.
    options.seeds = {1, 1000000};
    options.output = c.output;
    options.resume = c.resume;
    std::ostringstream out, err;
    try {
      Sweep(options, Console(out, err), noStop, counting);
      ADD_FAILURE() << "accepted";
    } catch (const LabError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    EXPECT_EQ(executed.load(), 0);
    EXPECT_EQ(out.str(), "");
  }
  // Only "folder" may remain: no case created a file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(Sweep, AStoppedSweepKeepsItsRecordsAndAResumeCompletesTheSameFile) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  // The space in the name forces the command to go on to quote it.
  const std::string output = dir.File("s p.jsonl");
  SweepOptions options;
  options.seeds = {100, 159};
  options.jobs = 2;
  options.output = output;

  std::atomic<int> stop = 0;
  const auto stopAt110 = StopAt(stop, 110, SIGTERM);
  std::ostringstream out, err;
  EXPECT_EQ(Sweep(options, Console(out, err), stop, stopAt110), 128 + SIGTERM);
  // The named output does not exist yet. The kept records sit in the one other file in the
  // directory, which the message names.
  EXPECT_FALSE(fs::exists(output));
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(dir.Path())) left.push_back(entry.path());
  ASSERT_EQ(left.size(), 1u);
  const std::string kept = ReadFile(left[0]);
  std::string expectedPrefix;
  std::uint32_t seed = 100;
  while (expectedPrefix.size() < kept.size()) expectedPrefix += FakeLine(seed++) + "\n";
  EXPECT_EQ(kept, expectedPrefix) << "whole records in seed order";
  // Seed 110's execution raised the stop but still finished, so seeds 100 to 110 at least are
  // kept.
  EXPECT_GE(seed, 111u);
  // For example, with 12 records kept seed is 112, and the message reads "after 12 of 60
  // executions; the records of seeds 100-111".
  EXPECT_EQ(err.str(), "gep-lab: stopped by SIGTERM after " + std::to_string(seed - 100) +
                           " of 60 executions; the records of seeds 100-" + std::to_string(seed - 1) + " are in " +
                           left[0].string() + "\ngep-lab: to go on: gep-lab sweep --seeds 100-159 --output '" + output +
                           "' --resume --jobs 2\n");

  std::vector<std::uint32_t> ranAgain;
  // With two jobs, executions run at once, so ranAgain is guarded.
  std::mutex mutex;
  const auto noting = [&](const Shape&, std::uint32_t s) {
    std::lock_guard guard(mutex);
    ranAgain.push_back(s);
    return FakeLine(s);
  };
  const std::atomic<int> noStop = 0;
  options.resume = true;
  std::ostringstream err2;
  EXPECT_EQ(Sweep(options, Console(out, err2), noStop, noting), 0);
  std::string whole;
  for (std::uint32_t s = 100; s <= 159; ++s) whole += FakeLine(s) + "\n";
  EXPECT_EQ(ReadFile(output), whole);
  // Only the missing seeds rerun: with seed at 112 that is 160 - 112 = 48 executions, seeds 112 to
  // 159.
  EXPECT_EQ(ranAgain.size(), static_cast<std::size_t>(160 - seed)) << "only the missing seeds run";
  for (const std::uint32_t s : ranAgain) EXPECT_GE(s, seed);
  // The leftover file is gone after the resume, so only the output remains.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1) << "leftover removed";
  EXPECT_EQ(err2.str(), "gep-lab: resuming: " + std::to_string(seed - 100) + " of 60 records already done\n");
  // Records go to the output file, never to standard output.
  EXPECT_EQ(out.str(), "");
}

// An output named with control bytes: the lines after a stop show them
// escaped, and the command to go on spells the name as a shell word that
// bash reads back as the very name.
TEST(Sweep, AStopShowsAnOutputNameWithControlBytesEscaped) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  // The name holds an escape sequence, a single quote and a backslash.
  const std::string output = dir.File("s\x1b[2J'q\\.jsonl");
  SweepOptions options;
  options.seeds = {1, 20};
  options.jobs = 1;
  options.output = output;
  std::atomic<int> stop = 0;
  const auto stopAt3 = StopAt(stop, 3, SIGTERM);
  std::ostringstream out, err;
  EXPECT_EQ(Sweep(options, Console(out, err), stop, stopAt3), 128 + SIGTERM);
  EXPECT_EQ(err.str().find('\x1b'), std::string::npos) << "a raw escape reached the terminal";
  // In the $'...' word the escape byte is written \x1b, the quote \' and the backslash \\.
  const std::string word = "$'" + dir.File("s\\x1b[2J\\'q\\\\.jsonl") + "'";
  EXPECT_NE(err.str().find("to go on: gep-lab sweep --seeds 1-20 --output " + word + " --resume --jobs 1\n"),
            std::string::npos)
      << err.str();
  const std::string script = dir.File("read-back.sh");
  // The script prints the word as bash reads it into the file given as its first argument.
  test_support::WriteFile(script, "printf '%s' " + word + " > \"$1\"\n");
  const std::string readBack = dir.File("read-back.txt");
  ASSERT_EQ(std::system(("bash '" + script + "' '" + readBack + "'").c_str()), 0);
  // What bash read back must equal the real name byte for byte.
  EXPECT_EQ(ReadFile(readBack), output);
}

TEST(Sweep, AStopOnStandardOutputSaysWhereToGoOn) {
  std::atomic<int> stop = 0;
  const auto stopAt3 = StopAt(stop, 3, SIGHUP);
  SweepOptions options;
  options.seeds = {1, 500};
  options.jobs = 1;
  std::ostringstream out, err;
  EXPECT_EQ(Sweep(options, Console(out, err), stop, stopAt3), 128 + SIGHUP);
  std::istringstream lines(out.str());
  std::uint64_t count = 0;
  // Each line must be the record of seeds 1, 2, 3 and so on, with none missing or reordered.
  for (std::string line; std::getline(lines, line);) EXPECT_EQ(line, FakeLine(static_cast<std::uint32_t>(++count)));
  // The last record ends with its line end, so no line was cut short.
  EXPECT_TRUE(out.str().ends_with("\n"));
  EXPECT_NE(err.str().find("went to standard output\ngep-lab: to go on: gep-lab sweep --seeds " +
                           std::to_string(count + 1) + "-500 --jobs 1\n"),
            std::string::npos)
      << err.str();
}

// Two hundred thousand variants: the last shard of one execution runs the
// last variant. Setting them up once took the square of their number, minutes
// before anything ran; how long it takes now is measured, not tested.
TEST(Sweep, TheLastShardOfManyVariantsRunsTheLastVariant) {
  std::string mutations = "mutations=0";
  // Mutations take 1000 values (0 to 999) and generations take 200 (1 to 200), so the sweep has
  // 200000 variants.
  for (int m = 1; m < 1000; ++m) (mutations += ',') += std::to_string(m);
  std::string generations = "generations=1";
  for (int g = 2; g <= 200; ++g) (generations += ',') += std::to_string(g);
  SweepOptions options;
  options.seeds = {1, 1};
  options.vary = {mutations, generations};
  // Shard 200000 of 200000 with one seed holds exactly one execution, which must be the variant
  // with both settings at their last values.
  options.shard = Shard{200000, 200000};
  options.jobs = 1;
  std::atomic<int> executed = 0;
  const std::atomic<int> noStop = 0;
  std::ostringstream out, err;
  ASSERT_EQ(Sweep(options, Console(out, err), noStop,
                  [&](const Shape& variant, std::uint32_t seed) {
                    ++executed;
                    EXPECT_EQ(variant.mutations, 999);
                    EXPECT_EQ(variant.generations, 200);
                    return FakeLine(variant, seed);
                  }),
            0)
      << err.str();
  EXPECT_EQ(executed.load(), 1);
}

TEST(Sweep, AStopBeforeTheFirstExecutionWritesNothing) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  SweepOptions options;
  options.seeds = {1, 5};
  options.vary = {"head=5,7,9"};
  options.output = dir.File("s.jsonl");
  // The stop is already set before Sweep is called, so no execution may start.
  const std::atomic<int> stopped = SIGINT;
  std::atomic<int> executed = 0;
  std::ostringstream out, err;
  EXPECT_EQ(Sweep(options, Console(out, err), stopped,
                  [&](const Shape& variant, std::uint32_t seed) {
                    ++executed;
                    return FakeLine(variant, seed);
                  }),
            128 + SIGINT);
  EXPECT_EQ(executed.load(), 0);
  EXPECT_EQ(err.str(),
            "gep-lab: stopped by SIGINT while the sweep was being set up, before any execution; "
            "nothing was written\n");
  // Nothing may be written, not even a leftover file.
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

}  // namespace
}  // namespace gep::lab
