#include "lab/records/resume.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "lab/common/lab_error.hpp"
#include "lab/record_lines.hpp"
#include "lab/records/record_json.hpp"
#include "lab/run_lab.hpp"
#include "lab/running/record_execution.hpp"
#include "lab/unsolved_line.hpp"
#include "lab/without_times.hpp"
#include "support/files.hpp"

extern char** environ;

namespace gep::lab {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

TEST(FindDoneRecords, TakesCompleteValidRecordsOfTheRangeFromTheFileAndItsLeftovers) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  const fs::path target = dir.Path() / "s.jsonl";
  // An earlier complete sweep of part of the range, and two interrupted ones:
  // one cut off inside a record, one whose last record lacks its line end.
  WriteFile(target, UnsolvedLine(1) + "\n" + UnsolvedLine(2) + "\n" + UnsolvedLine(99) + "\n");
  WriteFile(dir.File("s.jsonl.partial-17"),
            UnsolvedLine(2) + "\n" + UnsolvedLine(3) + "\n" + UnsolvedLine(4).substr(0, 20));
  WriteFile(dir.File("s.jsonl.partial-4-2"), "\n" + UnsolvedLine(6) + "\n" + UnsolvedLine(5));
  WriteFile(dir.File("s.jsonl.partial-x"), UnsolvedLine(7) + "\n");      // not a name a sweep gives
  WriteFile(dir.File("other.jsonl.partial-3"), UnsolvedLine(8) + "\n");  // another output's
  WriteFile(dir.File("s.jsonl.partial-9"), UnsolvedLine(9) + "\n");      // a sweep still at work
  const int held = ::open(dir.File("s.jsonl.partial-9").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  const DoneRecords done = FindDoneRecords(target);
  EXPECT_EQ(done.sources,
            (std::vector<fs::path>{target, dir.File("s.jsonl.partial-17"), dir.File("s.jsonl.partial-4-2")}));
  EXPECT_EQ(done.skippedLines, 2u);
  EXPECT_EQ(done.variants, std::vector<Shape>{Shape{}}) << "a record naming no variant is classic";
  std::vector<std::uint32_t> seeds;
  for (const auto& [key, found] : done.records) {
    seeds.push_back(key.second);
    EXPECT_EQ(ReadFoundRecord(done, found), UnsolvedLine(key.second));
  }
  // Every valid record counts, whatever a later sweep asks for.
  EXPECT_EQ(seeds, (std::vector<std::uint32_t>{1, 2, 3, 6, 99}));
  EXPECT_EQ(done.records.at({0, 2}).source, 0u) << "the first found counts";
  ::close(held);
  EXPECT_EQ(FindDoneRecords(target).records.count({0, 9}), 1u) << "free once its writer ended";

  WriteFile(target, "changed\n");
  EXPECT_THROW(ReadFoundRecord(done, done.records.at({0, 1})), std::exception);
}

// A complete line that summary, report and compare refuse stops a resume
// with its place: a resumed file is one they all read. Only the last line,
// without its line end, is left out, as an interruption leaves it.
TEST(FindDoneRecords, RefusesWhatEveryReaderRefusesAndLeavesOutOnlyACutOffLastLine) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  const fs::path target = dir.Path() / "s.jsonl";
  const std::string partial = dir.File("s.jsonl.partial-3");
  const std::string forged = Replaced(UnsolvedLine(2), "\"successful_runs\":0", "\"successful_runs\":1");
  const struct {
    const char* name;
    std::string text;
    std::string error;  // "" when read, with the one record of seed 1
  } cases[] = {
      {"a line that is no record", UnsolvedLine(1) + "\n{\"seed\":5}\n", partial + ":2: missing field"},
      {"a record no execution writes", UnsolvedLine(1) + "\n" + forged + "\n" + UnsolvedLine(3) + "\n",
       partial + ":2: \"successful_runs\" is 1 but 0 runs succeeded"},
      {"a NUL byte", UnsolvedLine(1) + "\n\n" + std::string(2, '\0') + "\n", partial + ":3: the line holds a NUL byte"},
      {"a broken last line without its line end", UnsolvedLine(1) + "\n{\"seed\":5}", ""},
      {"a forged last line without its line end", UnsolvedLine(1) + "\n" + forged, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(partial, c.text);
    try {
      const DoneRecords done = FindDoneRecords(target);
      EXPECT_EQ(c.error, "") << "read";
      EXPECT_EQ(done.skippedLines, 1u);
      ASSERT_EQ(done.records.size(), 1u);
      EXPECT_EQ(done.records.begin()->first.second, 1u);
    } catch (const LabError& e) {
      EXPECT_NE(c.error, "") << e.text;
      EXPECT_TRUE(e.text.starts_with(c.error)) << e.text;
    }
  }
}

int CountLines(const fs::path& path) {
  const std::string text = ReadFile(path);
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Resume, AfterARealInterruptGivesTheBytesOfASweepNeverInterrupted) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  const std::string output = dir.File("s.jsonl");
  const std::string errors = dir.File("err.txt");
  const std::vector<std::string> args = {GEP_LAB_BINARY, "sweep", "--seeds", "1-10", "--jobs", "2", "--output", output};
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Interrupted once a few records are out, well before the end.
  const fs::path partial = output + ".partial-" + std::to_string(pid);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!(fs::exists(partial) && CountLines(partial) >= 3) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(::kill(pid, SIGINT), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_FALSE(fs::exists(output));
  const int kept = CountLines(partial);
  EXPECT_GE(kept, 3);
  ASSERT_LT(kept, 10) << "the sweep ended before the interrupt";
  EXPECT_TRUE(ReadFile(partial).ends_with("\n"));

  const std::string said = ReadFile(errors);
  const std::string resume =
      std::string(GEP_LAB_BINARY) + " sweep --seeds 1-10 --output " + output + " --resume --jobs 2";
  EXPECT_EQ(said, "gep-lab: stopped by SIGINT after " + std::to_string(kept) +
                      " of 10 executions; the records of seeds 1-" + std::to_string(kept) + " are in " +
                      partial.string() + "\ngep-lab: to go on: " + resume + "\n");

  ASSERT_EQ(std::system((resume + " 2> '" + errors + "'").c_str()), 0) << ReadFile(errors);
  EXPECT_EQ(ReadFile(errors), "gep-lab: resuming: " + std::to_string(kept) + " of 10 records already done\n");
  EXPECT_FALSE(fs::exists(partial));
  const std::string uninterrupted = dir.File("whole.jsonl");
  ASSERT_EQ(std::system((std::string(GEP_LAB_BINARY) + " sweep --seeds 1-10 --output '" + uninterrupted + "'").c_str()),
            0);
  const std::string resumed = ReadFile(output);
  EXPECT_EQ(WithoutTimes(resumed), WithoutTimes(ReadFile(uninterrupted)));
  EXPECT_EQ(std::count(resumed.begin(), resumed.end(), '\n'), 10);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 3);
}

TEST(Resume, KeepsRecordsOfVersion1AsTheyWereBesideTheNewOnes) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  const std::vector<std::string> settings = {"--set", "runs=3", "--set", "generations=5"};
  const Shape shape = SmallShape(3, 5);
  ExecutionRecord old = RecordExecution(1, shape);
  old.recordVersion = 1;
  const std::string oldLine = ToJsonLine(old);
  ASSERT_EQ(oldLine.find("last_best"), std::string::npos);
  const std::string target = dir.File("s.jsonl"), before = dir.File("before.jsonl");
  WriteFile(target, oldLine + "\n");
  WriteFile(before, oldLine + "\n");
  std::vector<std::string> args = {"sweep", "--seeds", "1-2", "--jobs", "1", "--output", target, "--resume"};
  args.insert(args.end(), settings.begin(), settings.end());
  const LabResult resumed = RunLabWith(args);
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  const std::string text = ReadFile(target);
  ASSERT_TRUE(text.starts_with(oldLine + "\n")) << "the old record, byte for byte";
  EXPECT_TRUE(text.substr(oldLine.size() + 1).starts_with("{\"seed\":2,\"record\":2,")) << text;
  const LabResult compared = RunLabWith({"compare", "--subset", before, target});
  EXPECT_EQ(compared.status, 0) << compared.out;
  EXPECT_EQ(compared.out, before + " and " + target +
                              " agree: 1 records, the times and versions aside, and 1 records only in " + target +
                              "\n");
  const LabResult summary = RunLabWith({"summary", target});
  EXPECT_EQ(summary.status, 0) << summary.err;
}

}  // namespace
}  // namespace gep::lab
