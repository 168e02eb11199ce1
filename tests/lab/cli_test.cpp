#include "lab/cli.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lab/record_json.hpp"

namespace gep::lab {
namespace {

namespace fs = std::filesystem;

struct Result {
  int status;
  std::string out;
  std::string err;
};

Result RunTool(std::vector<std::string> args) {
  args.insert(args.begin(), "gep-lab");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::istringstream in;
  std::ostringstream out, err;
  const int status = RunLab(static_cast<int>(argv.size()), argv.data(), {&in, &out, &err, false});
  return {status, out.str(), err.str()};
}

class CliTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("gep-lab-cli-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "folder");
    ExecutionRecord record;
    record.seed = 5;
    record.runs = {{std::nullopt, {100}, 0}};
    good_ = Write("good.jsonl", ToJsonLine(record) + "\n");
    Write("existing.txt", "keep me\n");
    Write("bad.jsonl", ToJsonLine(record) + "\n" + "{\"seed\": 6, oops}\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Every file under the directory with its content.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      std::ifstream file(entry.path(), std::ios::binary);
      files[entry.path().string()] = entry.is_regular_file() ? std::string(std::istreambuf_iterator<char>(file), {}) : "";
    }
    return files;
  }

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
      {{"sweep", "--seeds", "1-2", "--output", Path("missing/out.jsonl")}, "cannot write " + Path("missing/out.jsonl")},
      {{"sweep", "--seeds", "1-2", "--output", Path("folder")}, "it is a directory"},
      {{"sweep"}, "--seeds is required"},
      {{"sweep", "--seeds", "1-2", "--fast"}, "--fast"},
      {{"replay", "--seed", "-1"}, "not a decimal number"},
      {{"replay", "--seed", "4294967296"}, "outside 0..4294967295"},
      {{"replay", "--seed", "1", "--answer", "maybe"}, "--answer must be y or n"},
      {{"replay", "--seed", "1", "--results", "two words"}, "one word"},
      {{"replay"}, "--seed is required"},
      {{"summary", Path("bad.jsonl"), "--csv", Path("existing.txt")}, Path("bad.jsonl") + ":2: not valid JSON"},
      {{"summary", good_, good_, "--svg", Path("chart.svg")}, ":1: seed 5 already appears at " + good_ + ":1"},
      {{"summary", Path("absent.jsonl")}, "cannot read " + Path("absent.jsonl")},
      {{"summary", good_, "--csv", Path("missing/table.csv")}, "cannot write " + Path("missing/table.csv")},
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
  for (const char* command : {"replay", "sweep", "summary"}) {
    SCOPED_TRACE(command);
    const Result r = RunTool({command, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(std::string("Usage: gep-lab ") + command), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
  const Result top = RunTool({"--help"});
  EXPECT_EQ(top.status, 0);
  for (const char* command : {"replay", "sweep", "summary"}) EXPECT_NE(top.out.find(command), std::string::npos);
  const Result version = RunTool({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string(kLabVersion) + "\n");
}

TEST_F(CliTest, SummaryPrintsAndWritesBothFiles) {
  const Result r = RunTool({"summary", good_, "--csv", Path("table.csv"), "--svg", Path("chart.svg")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Executions: 1\nRuns: 1\n"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(Path("table.csv")));
  EXPECT_TRUE(fs::exists(Path("chart.svg")));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 6) << "no temporary left";
}

TEST_F(CliTest, TheBuiltToolExitsWithTwoOnBadInput) {
  const std::string err = Path("stderr.txt");
  const int raw = std::system((std::string(GEP_LAB_BINARY) + " sweep --seeds 3-1 > /dev/null 2> '" + err + "'").c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  std::ifstream file(err);
  std::string line, extra;
  std::getline(file, line);
  EXPECT_EQ(line, "gep-lab: error: seed range '3-1' is reversed: 3 is greater than 1");
  EXPECT_FALSE(std::getline(file, extra));
}

}  // namespace
}  // namespace gep::lab
