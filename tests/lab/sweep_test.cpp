#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "lab/lab_error.hpp"
#include "lab/pending_file.hpp"
#include "lab/record_json.hpp"
#include "lab/sweep_command.hpp"
#include "lab/sweep_scheduler.hpp"

namespace gep::lab {
namespace {

namespace fs = std::filesystem;

// Uneven work, so that later seeds often finish before earlier ones.
std::string SlowEcho(std::uint32_t seed) {
  std::atomic<std::uint64_t> spin = 0;
  for (std::uint32_t i = 0; i < (seed * 7919u) % 13u * 20000u; ++i) spin.fetch_add(i, std::memory_order_relaxed);
  return std::to_string(seed);
}

std::vector<std::string> Collect(SeedRange range, unsigned jobs, const ExecuteSeed& execute) {
  std::vector<std::string> emitted;
  RunInSeedOrder(range, jobs, execute, [&](const std::string& s) { emitted.push_back(s); }, nullptr);
  return emitted;
}

TEST(SweepScheduler, EmitsInSeedOrderWhateverTheNumberOfJobs) {
  const SeedRange range{4294967000u, 4294967295u};
  std::vector<std::string> expected;
  for (std::uint64_t i = 0; i < range.Count(); ++i) expected.push_back(std::to_string(range.At(i)));
  for (const unsigned jobs : {1u, 2u, 3u, 8u, 1000u}) {
    SCOPED_TRACE(jobs);
    EXPECT_EQ(Collect(range, jobs, SlowEcho), expected);
  }
  EXPECT_EQ(Collect({7, 7}, 4, SlowEcho), std::vector<std::string>{"7"});
}

TEST(SweepScheduler, ReportsProgressUpToTheEnd) {
  std::vector<std::uint64_t> reports;
  RunInSeedOrder({1, 50}, 3, SlowEcho, [](const std::string&) {}, [&](std::uint64_t done) { reports.push_back(done); });
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), 50u);
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
}

TEST(SweepScheduler, AFailingExecutionStopsTheSweepAndIsRethrown) {
  for (const unsigned jobs : {1u, 2u, 4u}) {
    SCOPED_TRACE(jobs);
    std::vector<std::string> emitted;
    const auto execute = [](std::uint32_t seed) {
      if (seed == 130) throw std::runtime_error("seed 130 failed");
      return SlowEcho(seed);
    };
    EXPECT_THROW(RunInSeedOrder({100, 400}, jobs, execute, [&](const std::string& s) { emitted.push_back(s); }, nullptr),
                 std::runtime_error);
    ASSERT_LE(emitted.size(), 30u);
    for (std::size_t i = 0; i < emitted.size(); ++i) EXPECT_EQ(emitted[i], std::to_string(100 + i));
  }
}

TEST(SweepScheduler, AFailingEmitStopsTheSweepAndIsRethrown) {
  std::atomic<int> executed = 0;
  const auto execute = [&](std::uint32_t seed) {
    ++executed;
    return SlowEcho(seed);
  };
  EXPECT_THROW(RunInSeedOrder({0, 100000}, 2, execute, [](const std::string&) { throw LabError("disk full"); }, nullptr),
               LabError);
  EXPECT_LT(executed.load(), 1000) << "workers ran on far past the failure";
}

// The JSON lines without the elapsed time, the one field allowed to differ.
std::string WithoutTimes(const std::string& lines) {
  std::istringstream in(lines);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    const auto at = line.rfind(",\"elapsed_seconds\":");
    kept += (at == std::string::npos ? line : line.substr(0, at) + "}") + "\n";
  }
  return kept;
}

TEST(Sweep, SameBytesForOneAndTwoJobs) {
  SweepOptions options;
  options.seeds = {1700000000u, 1700000002u};
  options.jobs = 1;
  std::ostringstream one;
  Sweep(options, one, nullptr);
  options.jobs = 2;
  std::ostringstream two;
  Sweep(options, two, nullptr);

  const std::string a = WithoutTimes(one.str());
  EXPECT_EQ(a, WithoutTimes(two.str()));
  EXPECT_NE(one.str(), a) << "the elapsed times were not there to remove";
  std::istringstream lines(one.str());
  std::string line;
  std::uint32_t seed = options.seeds.first;
  while (std::getline(lines, line)) {
    const ExecutionRecord record = ParseJsonLine(line);
    EXPECT_EQ(record.seed, seed++);
    EXPECT_EQ(record.runs.size(), 100u);
  }
  EXPECT_EQ(seed, options.seeds.last + 1);
}

class PendingFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("gep-lab-pending-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }
  fs::path dir_;
};

TEST_F(PendingFileTest, AppearsUnderItsNameOnlyWhenCommitted) {
  const fs::path target = dir_ / "out.jsonl";
  {
    PendingFile file(target);
    file.Stream() << "complete\n";
    EXPECT_FALSE(fs::exists(target));
    file.Commit();
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"out.jsonl"});
  EXPECT_EQ(Read(target), "complete\n");
}

TEST_F(PendingFileTest, AnAbandonedFileLeavesTheOldOneAsItWas) {
  const fs::path target = dir_ / "out.jsonl";
  std::ofstream(target) << "old\n";
  {
    PendingFile file(target);
    file.Stream() << "half of the new one";
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"out.jsonl"});
  EXPECT_EQ(Read(target), "old\n");
}

TEST_F(PendingFileTest, RefusesWhatCannotBeWritten) {
  EXPECT_THROW(PendingFile(dir_ / "missing" / "out.jsonl"), LabError);
  fs::create_directory(dir_ / "folder");
  EXPECT_THROW(PendingFile(dir_ / "folder"), LabError);
  EXPECT_EQ(Names(), std::vector<std::string>{"folder"});
}

}  // namespace
}  // namespace gep::lab
