// Records that no execution can write, run through the real commands (summary,
// report, compare and a resumed sweep): each is refused with status 2 and one
// line saying where and what is wrong, or, for text that is only shown, shown
// escaped.
#include <gtest/gtest.h>

#include <string>

#include "lab/record_lines.hpp"
#include "lab/records/readable_expression.hpp"
#include "lab/records/record_json.hpp"
#include "lab/run_lab.hpp"
#include "support/files.hpp"

namespace gep::lab {
namespace {

using test_support::TempDir;
using test_support::WriteFile;

TEST(ForgedRecords, AreRefusedByEveryReaderWithWhatIsWrong) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  const std::string solved = ToJsonLine(SolvedRecord(1));
  const std::string unsolved = ToJsonLine(SolvedRecord(1, false));
  ExecutionRecord threeRuns = SolvedRecord(1);
  threeRuns.runs.resize(3);
  ExecutionRecord cutRun = SolvedRecord(1);
  cutRun.runs[0].bestFitness.resize(50);
  ExecutionRecord diedAtZero = SolvedRecord(1);
  diedAtZero.runs[0].bestFitness = {0};
  ExecutionRecord falling = SolvedRecord(1);
  falling.runs[0].bestFitness[2] = 103;
  ExecutionRecord missing = SolvedRecord(1);
  missing.firstWinner->chromosome[4] = 'a';
  missing.firstWinner->expression =
      ReadableChromosome(missing.firstWinner->chromosome, kHeadLength, 1, kDefaultLinking);
  ExecutionRecord otherTarget = SolvedRecord(1);
  otherTarget.settings.emplace().target = FindNamedRule("gkl")->rule;
  std::string foreignSymbol = kSolution;
  foreignSymbol[20] = 'b';
  const struct {
    const char* name;
    std::string line;
    std::string error;  // what the one line on the error stream holds
  } cases[] = {
      {"NUL then junk", solved + std::string(1, '\0') + "junk", "the line holds a NUL byte"},
      {"junk after the object", solved + " {}", "not valid JSON"},
      {"winner beyond the runs", Replaced(solved, "{\"run\":1,", "{\"run\":5000,"),
       "\"first_winner\" is in run 5000 of 100 runs"},
      {"winner beyond the generations", Replaced(solved, "\"generation\":2,", "\"generation\":99999,"),
       "\"first_winner\" is at generation 99999 of run 1, which has 100 generations"},
      {"winner before the first success", Replaced(solved, "\"generation\":2,", "\"generation\":1,"),
       "\"first_winner\" is at run 1, generation 1, but the first success is at run 1, generation 2"},
      {"winner with 0 successful runs",
       Replaced(
           unsolved, "\"first_winner\":null",
           "\"first_winner\":{\"run\":0,\"generation\":0,\"chromosome\":\"" + kSolution + "\",\"expression\":\"u\"}"),
       "\"first_winner\" is given but no run succeeded"},
      {"no winner of a classic record with a success",
       solved.substr(0, solved.find("\"first_winner\":")) + "\"first_winner\":null" +
           solved.substr(solved.find(",\"elapsed_seconds\"")),
       "\"first_winner\" is null but 1 runs succeeded"},
      {"successful_runs not matching", Replaced(solved, "\"successful_runs\":1", "\"successful_runs\":2"),
       "\"successful_runs\" is 2 but 1 runs succeeded"},
      {"history too long", Replaced(solved, "\"best_fitness\":[1,", "\"best_fitness\":[1,104,"),
       "\"best_fitness\" holds more than the 100 generations of the settings in run 0"},
      {"0 before the last generation", Replaced(solved, "\"best_fitness\":[1,104,", "\"best_fitness\":[1,0,"),
       "\"best_fitness\" holds 0 where the population cannot have died out in run 0"},
      {"3 runs of a classic record", ToJsonLine(threeRuns), "\"runs\" holds 3 runs but the settings have 100"},
      {"a run cut short", ToJsonLine(cutRun),
       "\"best_fitness\" stops at generation 50 of 100 without the population dying out in run 0"},
      {"huge CPU time", Replaced(solved, "\"elapsed_seconds\":0.4", "\"elapsed_seconds\":0.4,\"cpu_seconds\":1e300"),
       "field \"cpu_seconds\" is not a number of seconds from 0 to 1000000000.0"},
      {"negative elapsed time", Replaced(solved, "\"elapsed_seconds\":0.4", "\"elapsed_seconds\":-5.0"),
       "field \"elapsed_seconds\" is not a number of seconds from 0 to 1000000000.0"},
      {"control bytes in a setting's key",
       Replaced(solved, "{\"seed\":1,", "{\"seed\":1,\"settings\":{\"\\u001b[2J\":1},"),
       "unknown setting \"\\x1b[2J\""},
      {"died out at generation 0", ToJsonLine(diedAtZero),
       "\"best_fitness\" holds 0 where the population cannot have died out in run 0"},
      {"50 where 1 to 96 hits score 1", Replaced(solved, "\"best_fitness\":[1,104,", "\"best_fitness\":[1,50,"),
       "\"best_fitness\" holds 50 at generation 1, which no individual scores at a hit threshold of 96"},
      {"a falling best", ToJsonLine(falling), "\"best_fitness\" falls from 104 to 103 at generation 2"},
      {"success_rate not the share", Replaced(solved, "\"success_rate\":0.01", "\"success_rate\":0.5"),
       "\"success_rate\" is not \"successful_runs\" / runs (1 / 100)"},
      {"a winner of another expression", Replaced(solved, kSolutionExpression, "u"),
       "the winner's \"expression\" is not the expression of its chromosome"},
      {"a winner that misses cases", ToJsonLine(missing), ", so it scores "},
      {"a target the winner contradicts", ToJsonLine(otherTarget), "the winner's chromosome answers"},
      {"a winner's symbol of no alphabet", Replaced(solved, kSolution, foreignSymbol),
       "symbol that is not of the variant's alphabet at position 20"},
      {"NUL in a setting's key", Replaced(solved, "{\"seed\":1,", "{\"seed\":1,\"settings\":{\"a\\u0000b\":1},"),
       "unknown setting \"a\\x00b\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir.Path() / "forged.jsonl").string();
    WriteFile(path, unsolved + "\n" + c.line + "\n");
    for (const char* command : {"summary", "report"}) {
      const LabResult r = command == std::string("summary")
                              ? RunLabWith({command, path})
                              : RunLabWith({command, path, "--html", (dir.Path() / "r.html").string()});
      EXPECT_EQ(r.status, 2) << command;
      EXPECT_EQ(r.out, "") << command;
      EXPECT_EQ(Count(r.err, "\n"), 1u) << r.err;
      EXPECT_NE(r.err.find(path + ":2: "), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "a raw escape reached the terminal";
    }
    const LabResult compared = RunLabWith({"compare", path, path});
    EXPECT_EQ(compared.status, 2);
    EXPECT_NE(compared.err.find(path + ":2: "), std::string::npos) << compared.err;
    EXPECT_NE(compared.err.find(c.error), std::string::npos) << compared.err;
    // A resumed sweep keeps what it finds: it must find what the others read.
    const LabResult resumed = RunLabWith({"sweep", "--seeds", "1-2", "--output", path, "--resume"});
    EXPECT_EQ(resumed.status, 2);
    EXPECT_EQ(Count(resumed.err, "\n"), 1u) << resumed.err;
    EXPECT_NE(resumed.err.find(path + ":2: "), std::string::npos) << resumed.err;
    EXPECT_NE(resumed.err.find(c.error), std::string::npos) << resumed.err;
    EXPECT_EQ(test_support::ReadFile(path), unsolved + "\n" + c.line + "\n") << "the file stays as it was";
  }
}

TEST(ForgedRecords, AVersionIsShownEscaped) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  const std::string line = Replaced(ToJsonLine(SolvedRecord(1)), "\"elapsed_seconds\"",
                                    "\"version\":\"\\u001b]0;owned\\u0007 \\u009b31m\",\"elapsed_seconds\"");
  const std::string other =
      Replaced(ToJsonLine(SolvedRecord(2)), "\"elapsed_seconds\"", "\"version\":\"b\",\"elapsed_seconds\"");
  const std::string one = (dir.Path() / "one.jsonl").string();
  const std::string two = (dir.Path() / "two.jsonl").string();
  WriteFile(one, line + "\n");
  WriteFile(two, line + "\n" + other + "\n");
  const LabResult single = RunLabWith({"summary", one});
  ASSERT_EQ(single.status, 0) << single.err;
  EXPECT_NE(single.out.find("Build: \\x1b]0;owned\\x07 \\u009b31m\n"), std::string::npos) << single.out;
  const LabResult mixed = RunLabWith({"summary", two});
  ASSERT_EQ(mixed.status, 0) << mixed.err;
  EXPECT_NE(mixed.out.find("Builds: \\x1b]0;owned\\x07 \\u009b31m (1 execution)"), std::string::npos) << mixed.out;
  EXPECT_NE(mixed.err.find("\\x1b]0;owned"), std::string::npos) << mixed.err;
  const std::string html = (dir.Path() / "r.html").string();
  ASSERT_EQ(RunLabWith({"report", two, "--html", html}).status, 0);
  const std::string page = test_support::ReadFile(html);
  EXPECT_NE(page.find("\\x1b]0;owned\\x07 \\u009b31m (1 execution)"), std::string::npos);
  for (const std::string& text : {single.out, single.err, mixed.out, mixed.err, page}) {
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\x07'), std::string::npos);
    EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos);
  }
}

}  // namespace
}  // namespace gep::lab
