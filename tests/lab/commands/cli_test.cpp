#include "lab/commands/cli.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lab/record_lines.hpp"
#include "lab/records/record_json.hpp"
#include "lab/run_lab.hpp"
#include "lab/running/record_execution.hpp"
#include "support/files.hpp"

namespace gep::lab {
namespace {

namespace fs = std::filesystem;

using Result = LabResult;

Result RunTool(std::vector<std::string> args, const std::string& standardInput = "") {
  return RunLabWith(std::move(args), standardInput);
}

class CliTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Valid());
    dir_ = temp_.Path();
    fs::create_directories(dir_ / "folder");
    ExecutionRecord record;
    record.seed = 5;
    record.runs = UnsolvedRuns(100);
    good_ = Write("good.jsonl", ToJsonLine(record) + "\n");
    Write("existing.txt", "keep me\n");
    Write("bad.jsonl", ToJsonLine(record) + "\n" + "{\"seed\": 6, oops}\n");
    record.runs[0].restarts = 1;  // the same seed with another result
    Write("other.jsonl", ToJsonLine(record) + "\n");
  }

  std::string Write(const std::string& name, const std::string& text) {
    test_support::WriteFile(dir_ / name, text);
    return (dir_ / name).string();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Every file under the directory with its content.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
      files[entry.path().string()] = entry.is_regular_file() ? test_support::ReadFile(entry.path()) : "";
    return files;
  }
  // Runs the built tool through the shell; its status, and its error stream.
  std::pair<int, std::string> Shell(const std::string& command) const {
    const std::string err = Path("stderr.txt");
    const int raw = std::system(("cd '" + dir_.string() + "' && ( " + command + " ) 2> '" + err + "'").c_str());
    const std::string said = test_support::ReadFile(err);
    fs::remove(err);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, said};
  }

  test_support::TempDir temp_;
  fs::path dir_;
  std::string good_;
};

TEST_F(CliTest, BadInputIsOneLineStatusTwoAndLeavesFilesAlone) {
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"sweep", "--seeds", "9-3", "--output", Path("existing.txt")}, "reversed"},
      {{"sweep", "--seeds", "1-x"}, "not of the form A-B"},
      {{"sweep", "--seeds", "1..5"}, "not a decimal number"},
      {{"sweep", "--seeds", "4294967295-4294967296"}, "outside 0..4294967295"},
      {{"sweep", "--seeds", "1-2", "--jobs", "0"}, "--jobs must be at least 1"},
      {{"sweep", "--seeds", "1-2", "--jobs", "-1"}, "not a whole number"},
      {{"sweep", "--seeds", "1-2", "--jobs", "4294967296"}, "not a whole number"},
      {{"sweep", "--seeds", "1-2", "--jobs", "1025"}, "at most 1024"},
      {{"sweep", "--seeds", "1-2", "--jobs", "two"}, "not a whole number"},
      {{"sweep", "--seeds", "1-2", "--output", Path("missing/out.jsonl")},
       "cannot write --output " + Path("missing/out.jsonl")},
      {{"sweep", "--seeds", "1-2", "--output", Path("folder")}, "it is a directory"},
      {{"sweep"}, "--seeds is required"},
      {{"sweep", "--seeds", "1-2", "--fast"}, "--fast"},
      {{"replay", "--seed", "-1"}, "not a decimal number"},
      {{"replay", "--seed", "4294967296"}, "outside 0..4294967295"},
      {{"replay", "--seed", "1", "--answer", "maybe"}, "--answer must be y or n"},
      {{"replay", "--seed", "1", "--results", "two words"}, "one word"},
      {{"replay"}, "--seed is required"},
      {{"summary", Path("bad.jsonl"), "--csv", Path("existing.txt")}, Path("bad.jsonl") + ":2: not valid JSON"},
      {{"summary", good_, Path("other.jsonl"), "--svg", Path("chart.svg")},
       ":1: seed 5 already appears at " + good_ + ":1 with a different record"},
      {{"summary", Path("absent.jsonl")}, "cannot read " + Path("absent.jsonl")},
      {{"summary", good_, "--csv", Path("missing/table.csv")}, "cannot write --csv " + Path("missing/table.csv")},
      {{"summary"}, "files is required"},
      {{"sample"}, "unknown command 'sample'"},
      {{}, "A subcommand is required"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const auto before = Snapshot();
    const Result r = RunTool(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.err.ends_with("\n"));
    EXPECT_TRUE(r.err.starts_with("gep-lab: error: ")) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(CliTest, EveryCommandHasHelpAndTheToolHasAVersion) {
  for (const char* command : {"replay", "sweep", "summary", "compare"}) {
    SCOPED_TRACE(command);
    const Result r = RunTool({command, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(std::string("Usage: gep-lab ") + command), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
  // The variant options say what they take.
  const std::string sweep = RunTool({"sweep", "--help"}).out;
  EXPECT_NE(sweep.find("--set NAME=VALUE"), std::string::npos) << sweep;
  EXPECT_NE(sweep.find("--vary NAME=V1,V2,..."), std::string::npos) << sweep;
  EXPECT_NE(RunTool({"replay", "--help"}).out.find("--set NAME=VALUE"), std::string::npos);
  const Result top = RunTool({"--help"});
  EXPECT_EQ(top.status, 0);
  for (const char* command : {"replay", "sweep", "summary", "compare"})
    EXPECT_NE(top.out.find(command), std::string::npos);
  const Result version = RunTool({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, VersionLine() + "\n");
  EXPECT_TRUE(version.out.starts_with("gep-lab 1.1 (")) << version.out;
}

TEST_F(CliTest, SummaryPrintsAndWritesBothFiles) {
  const Result r = RunTool({"summary", good_, "--csv", Path("table.csv"), "--svg", Path("chart.svg")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Executions: 1\nRuns: 100\n"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(Path("table.csv")));
  EXPECT_TRUE(fs::exists(Path("chart.svg")));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 7) << "no temporary left";
}

TEST_F(CliTest, SummaryReadsStandardInputAsDash) {
  const Result fromFile = RunTool({"summary", good_});
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  const Result r = RunTool({"summary", "-"}, test_support::ReadFile(good_));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, fromFile.out);
  const Result twice = RunTool({"summary", "-", "-"}, test_support::ReadFile(good_));
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err, "gep-lab: error: standard input ('-') is given as an input more than once\n");
  const Result broken = RunTool({"summary", good_, "-"}, "{\"seed\": 6, oops}\n");
  EXPECT_EQ(broken.status, 2);
  EXPECT_TRUE(broken.err.starts_with("gep-lab: error: standard input:1: not valid JSON")) << broken.err;
}

TEST_F(CliTest, TheBuiltToolExitsWithTwoOnBadInput) {
  const auto [status, err] = Shell(std::string(GEP_LAB_BINARY) + " sweep --seeds 3-1 > out.txt");
  EXPECT_EQ(status, 2);
  EXPECT_EQ(err, "gep-lab: error: seed range '3-1' is reversed: 3 is greater than 1\n");
}

TEST_F(CliTest, ALostStandardOutputIsStatusTwoAndOneLine) {
  const std::string tool = GEP_LAB_BINARY;
  const struct {
    std::string command;
    const char* says;
  } cases[] = {
      {tool + " sweep --seeds 1-3 --jobs 1 >&-", "Bad file descriptor"},
      {tool + " summary good.jsonl >&-", "Bad file descriptor"},
      {tool + " --help >&-", "Bad file descriptor"},
      // The reader leaves after the first 100 bytes, long before the sweep ends.
      {"{ " + tool +
           " sweep --seeds 1-4 --jobs 1; echo $? > status.txt; } | head -c 100 > head.txt; exit $(cat status.txt)",
       "Broken pipe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const auto [status, err] = Shell(c.command);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, std::string("gep-lab: error: cannot write to standard output: ") + c.says + "\n");
  }
  // What the reader took is the first record's opening, whatever else the tool wrote.
  const std::string head = test_support::ReadFile(Path("head.txt"));
  EXPECT_EQ(head, ToJsonLine(RecordExecution(1, Shape{})).substr(0, 100));
  EXPECT_TRUE(head.starts_with("{\"seed\":1,")) << head;
}

TEST_F(CliTest, RunningOutOfMemoryIsStatusThreeAndOneLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    const auto [status, err] =
        Shell(std::string("ulimit -v 15000; ") + GEP_LAB_BINARY + " sweep --seeds 1-2 --jobs " + jobs + " > out.txt");
    EXPECT_EQ(status, 3);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(err.starts_with("gep-lab: error: ")) << err;
  }
#endif
}

}  // namespace
}  // namespace gep::lab
