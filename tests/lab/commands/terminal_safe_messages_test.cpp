// What the commands echo of their arguments: a byte a terminal would act on
// comes out as a visible escape, once, and a long value comes out shortened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lab/common/visible_text.hpp"
#include "lab/record_lines.hpp"
#include "lab/records/record_json.hpp"
#include "lab/run_lab.hpp"
#include "support/temp_files_test.hpp"

namespace gep::lab {
namespace {

// Clears the screen when it reaches a terminal raw.
const std::string kClear = "\x1b[2J";
const std::string kClearShown = "\\x1b[2J";

class TerminalSafeMessagesTest : public test_support::TempFilesTest {};

TEST_F(TerminalSafeMessagesTest, EveryCommandEscapesWhatItEchoes) {
  const std::string good = Write("good.jsonl", ToJsonLine(SolvedRecord(1)) + "\n");
  const std::string gone = Path("gone" + kClear + ".jsonl");
  const std::string goneShown = Path("gone" + kClearShown + ".jsonl");
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"replay", "--seed", "1", "--set", "target=a" + kClear}, "target=a" + kClearShown},
      {{"replay", "--seed", kClear}, kClearShown},
      {{"replay", "--seed", "1", "--answer", kClear}, "not '" + kClearShown + "'"},
      {{"replay", "--seed", "1", "--results", Path("r" + kClear)}, "--results " + Path("r" + kClearShown) + " holds"},
      {{"replay", "--seed", "1", "--results", Path("r\xc2\x9b")}, "--results " + Path("r\\u009b") + " holds"},
      {{"sweep", "--seeds", "1-2" + kClear}, "1-2" + kClearShown},
      {{"sweep", "--seeds", "1-2", "--set", "runs" + kClear + "=3"}, "runs" + kClearShown},
      {{"sweep", "--seeds", "1-2", "--vary", "generations=1," + kClear}, kClearShown},
      {{"sweep", "--seeds", "1-2", "--output", Path("no" + kClear + "/out.jsonl")},
       "--output " + Path("no" + kClearShown + "/out.jsonl")},
      {{"summary", gone}, "cannot read " + goneShown},
      {{"summary", good, "--csv", Path("no" + kClear + "/t.csv")}, Path("no" + kClearShown + "/t.csv")},
      {{"report", gone, "--html", Path("r.html")}, goneShown},
      {{"report", good, "--html", Path("no" + kClear + "/r.html")}, Path("no" + kClearShown + "/r.html")},
      {{"compare", gone, good}, goneShown},
      {{kClear}, "unknown command '" + kClearShown + "'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(TerminalSafeText(c.args.back()));
    const LabResult r = RunLabWith(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Count(r.err, "\n"), 1u) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "a raw escape reached the terminal";
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// The file's name comes from the command line and the key from the file,
// escaped where it was read: both are shown escaped once.
TEST_F(TerminalSafeMessagesTest, FileTextAndItsNameAreEscapedOnceEach) {
  const std::string line =
      Replaced(ToJsonLine(SolvedRecord(1)), "{\"seed\":1,", "{\"seed\":1,\"settings\":{\"\\u001b[2J\\\\\":1},");
  const std::string path = Write("f" + kClear + ".jsonl", line + "\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"summary", path}, std::vector<std::string>{"compare", path, path}}) {
    const LabResult r = RunLabWith(args);
    EXPECT_EQ(r.status, 2) << args.front();
    EXPECT_EQ(r.err, "gep-lab: error: " + Path("f" + kClearShown + ".jsonl") +
                         ":1: \"settings\" holds an unknown setting \"\\x1b[2J\\\\\"\n");
  }
}

// What a command prints on success names its files the same way.
TEST_F(TerminalSafeMessagesTest, AVerdictNamesItsFilesEscaped) {
  const std::string line = ToJsonLine(SolvedRecord(1)) + "\n";
  const std::string a = Write("a" + kClear + ".jsonl", line);
  const std::string b = Write("b" + kClear + ".jsonl", line);
  const LabResult r = RunLabWith({"compare", a, b});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Path("a" + kClearShown + ".jsonl") + " and " + Path("b" + kClearShown + ".jsonl") +
                       " agree: 1 records, the times and versions aside\n");
}

// A target of 65,000 brackets is refused in a line of about a kilobyte that
// keeps the value's start and the reason at its end.
TEST_F(TerminalSafeMessagesTest, ALongValueIsEchoedShortened) {
  const std::string deep = std::string(65000, '(') + "a" + std::string(65000, ')');
  const struct {
    std::vector<std::string> args;
    std::string starts, ends;
  } cases[] = {
      {{"replay", "--seed", "1", "--set", "target=" + deep}, "gep-lab: error: target=((((", "))))"},
      {{"sweep", "--seeds", "1-2", "--vary", "target=c," + deep}, "gep-lab: error: target=((((", "))))"},
      {{"sweep", "--seeds", "1-" + std::string(100000, '9')}, "gep-lab: error: ", "99999"},
      {{"summary", Path(std::string(100000, 'n'))}, "gep-lab: error: cannot read ", "nnnnn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const LabResult r = RunLabWith(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Count(r.err, "\n"), 1u);
    EXPECT_LE(r.err.size(), kLongestMessage + 100);
    EXPECT_TRUE(r.err.starts_with(c.starts)) << r.err;
    EXPECT_NE(r.err.find(" bytes left out]..."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.ends, r.err.find(" bytes left out]...")), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace gep::lab
