/*
 * Checks that the lab's replay reproduces the classic gep program byte for byte: the same console
 * output, error output, exit status and results file. Each side's result is gathered into an
 * Outcome in one of three ways: RunProgram in process (Driver), Replay in process (Lab), or a
 * built binary run through the shell (Process). ExpectSame then compares two Outcomes field by
 * field. Replay options may supply the seed, the results file name and the answer, and whatever
 * they leave out must be read from standard input the way gep reads it. Variants set with --set
 * are checked against RecordExecution of the same seed and Shape.
 */
#include "lab/running/replay.hpp"
#include "base/rules.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "driver/program.hpp"
#include "lab/run_lab.hpp"
#include "lab/running/record_execution.hpp"

namespace gep::lab {
namespace {

namespace fs = std::filesystem;

// One run's observable result: status stays -1 unless the run sets it, and results holds the
// file's bytes as read after the run ends.
struct Outcome {
  int status = -1;
  std::string console;
  std::string errors;
  std::string results;
};

// Returns the whole file as bytes, and a file that cannot be opened reads as an empty string, so
// two runs that wrote no results compare equal.
std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

class ReplayTest : public testing::Test {
 protected:
  void SetUp() override {
    // The name joins the process id and the test name, so concurrent test processes and the tests
    // within one never share files; removing it first discards leftovers from an earlier aborted
    // run.
    dir_ = fs::temp_directory_path() / ("gep-lab-replay-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The program as gep runs it, with `typed` on its standard input.
  static Outcome Driver(std::uint32_t seed, const std::string& typed, const fs::path& results) {
    std::istringstream in(typed);
    std::ostringstream out, err;
    Outcome o;
    // Shape{} gives the default shape, so this runs the classic program with the given seed.
    o.status = RunProgram(Shape{}, in, out, err, seed);
    o.console = out.str();
    o.errors = err.str();
    // Read only after the run returns, so the string holds everything the run wrote to the file.
    o.results = Read(results);
    return o;
  }

  static Outcome Lab(const ReplayOptions& options, const std::string& typed, const fs::path& results) {
    std::istringstream in(typed);
    std::ostringstream out, err;
    Outcome o;
    // Replay takes the seed, file name and answer from options where they are given and reads the
    // rest from in.
    o.status = Replay(options, in, out, err);
    o.console = out.str();
    o.errors = err.str();
    o.results = Read(results);
    return o;
  }

  // Runs a shell command with stdin from a file; stdout, stderr and the status come back.
  Outcome Process(const std::string& command, const std::string& typed, const fs::path& results) {
    const fs::path in = dir_ / "stdin.txt", out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
    std::ofstream(in, std::ios::binary) << typed;
    // Each path is single-quoted for the shell, while the command itself is passed as written.
    const std::string line = command + " < '" + in.string() + "' > '" + out.string() + "' 2> '" + err.string() + "'";
    const int raw = std::system(line.c_str());
    Outcome o;
    // A run ended by a signal leaves status -1, which no real exit code (0 to 255) can equal.
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.console = Read(out);
    o.errors = Read(err);
    o.results = Read(results);
    return o;
  }

  // The four parts are compared separately, so a failure names the part that differs.
  static void ExpectSame(const Outcome& lab, const Outcome& driver) {
    EXPECT_EQ(lab.status, driver.status);
    EXPECT_EQ(lab.console, driver.console);
    EXPECT_EQ(lab.errors, driver.errors);
    EXPECT_EQ(lab.results, driver.results);
  }

  fs::path dir_;
};

// Each case chooses which of the file name and the answer come from options and which are typed;
// the program itself always gets both on standard input, the name line first.
TEST_F(ReplayTest, SameDialogueFileAndStatusAsTheProgram) {
  const struct {
    std::uint32_t seed;
    std::optional<char> answer;  // given with the option, else typed
    bool nameGiven;              // the file name given with the option, else typed
    const char* typedAnswer;     // what follows the name on standard input
    int status;
  } cases[] = {
      {2, 'n', true, "", 1},
      {4, std::nullopt, true, "N\n", 1},
      {1700000000u, 'N', false, "", 1},
      {3, std::nullopt, false, "  n\n", 1},
      {1, 'y', true, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed);
    // Separate files per seed and per side keep one case's output out of another's comparison.
    const fs::path mine = dir_ / ("lab-" + std::to_string(c.seed) + ".txt");
    const fs::path theirs = dir_ / ("gep-" + std::to_string(c.seed) + ".txt");
    // A given answer is typed to the program as that letter plus a newline; otherwise typedAnswer
    // is used, leading blanks included.
    const std::string answer = c.answer ? std::string(1, *c.answer) + "\n" : c.typedAnswer;
    const Outcome driver = Driver(c.seed, theirs.string() + "\n" + answer, theirs);

    ReplayOptions options;
    options.seed = c.seed;
    options.answer = c.answer;
    // The lab gets only the input its options do not cover: the name line when nameGiven is false,
    // then typedAnswer when no answer is given.
    std::string typed = c.answer ? "" : c.typedAnswer;
    if (c.nameGiven) options.resultsFile = mine.string();
    else typed = mine.string() + "\n" + typed;
    const Outcome lab = Lab(options, typed, mine);
    ExpectSame(lab, driver);
    // In these cases an answer of n or N gives status 1 and y gives 0.
    EXPECT_EQ(lab.status, c.status);
    EXPECT_NE(lab.results.find("Your solution with maximum fitness 128:"), std::string::npos);
  }
}

// What is not given comes from the input, through the same reads as gep's:
// the name is one word, the answer the next non-blank character; nothing else
// of the input is consumed, and a given answer holds even when the input ends.
TEST_F(ReplayTest, OnlyWhatIsNotGivenIsReadFromTheInput) {
  const fs::path results = dir_ / "results.txt";
  struct Case {
    bool nameGiven;
    std::optional<char> answer;
    std::string typed, left;
    int status;
  } cases[] = {
      {true, std::nullopt, "  n rest\n", " rest\n", 1},
      {true, std::nullopt, " y n\n", " n\n", 0},
      {false, 'n', results.string() + "   y\n", "   y\n", 1},
      {true, 'n', "y\n", "y\n", 1},
  };
  // Tracing the cases: with the name given, '  n rest' answers n and leaves ' rest\n', and ' y n'
  // answers y with status 0 and leaves ' n\n'; with only the answer given, the name is the first
  // word, and the blanks and y after it stay unread; with both given, nothing is read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ReplayOptions options;
    options.seed = 2;
    options.answer = c.answer;
    if (c.nameGiven) options.resultsFile = results.string();
    std::istringstream in(c.typed);
    std::ostringstream out, err;
    EXPECT_EQ(Replay(options, in, out, err), c.status);
    // Whatever Replay did not consume is still in the stream and is compared with the expected
    // remainder.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.left);
  }
  // The input ends before any file name: the name is empty, the answer still given.
  ReplayOptions options;
  options.seed = 2;
  options.answer = 'n';
  // With no input, the name read gets nothing and the name stays empty.
  std::istringstream in("");
  std::ostringstream out, err;
  EXPECT_EQ(Replay(options, in, out, err), 1);
  // The two spaces surround the empty name in the message.
  EXPECT_NE(out.str().find("Unable to open  for appending.\n"), std::string::npos);
  // The prompt is printed even though the answer was given and nothing more is read.
  EXPECT_NE(out.str().find("Y or N? - "), std::string::npos);
}

TEST_F(ReplayTest, AResultsFileThatCannotBeOpenedIsReportedAsTheProgramDoes) {
  // The parent directory is never created, so opening the file fails, and both sides then read an
  // empty results file.
  const fs::path nowhere = dir_ / "missing" / "results.txt";
  ReplayOptions options;
  options.seed = 2;
  options.resultsFile = nowhere.string();
  options.answer = 'n';
  const Outcome lab = Lab(options, "", nowhere);
  // The program gets on its input the same name and answer that the lab gets through options.
  ExpectSame(lab, Driver(2, nowhere.string() + "\nn\n", nowhere));
  EXPECT_NE(lab.console.find("Unable to open " + nowhere.string() + " for appending."), std::string::npos);
}

TEST_F(ReplayTest, TheBuiltToolMatchesTheProgramInProcess) {
  const fs::path mine = dir_ / "lab.txt", theirs = dir_ / "gep.txt";
  // The flags supply the seed, file and answer, so the tool's standard input is empty.
  const Outcome lab =
      Process(std::string(GEP_LAB_BINARY) + " replay --seed 4 --results '" + mine.string() + "' --answer n", "", mine);
  ExpectSame(lab, Driver(4, theirs.string() + "\nn\n", theirs));
  EXPECT_EQ(lab.status, 1);
}

// gep seeds itself from the clock: one of the seconds it ran in is its seed,
// and the replay of that second gives the same bytes.
TEST_F(ReplayTest, TheBuiltToolReplaysARunOfTheBuiltProgram) {
  const fs::path theirs = dir_ / "gep.txt", candidate = dir_ / "candidate.txt", mine = dir_ / "lab.txt";
  // The seconds just before and just after the run bound the clock value gep could have taken as
  // its seed.
  const auto before = static_cast<std::uint32_t>(std::time(nullptr));
  const Outcome driver = Process(std::string(GEP_BINARY), theirs.string() + "\nn\n", theirs);
  const auto after = static_cast<std::uint32_t>(std::time(nullptr));
  // The program must have exited normally, or the seed search below would compare against a killed
  // run.
  ASSERT_NE(driver.status, -1) << driver.errors;

  std::optional<std::uint32_t> seed;
  // Tries each second in order and stops at the first one whose in-process run gives the same
  // console output and results.
  for (std::uint32_t s = before; s <= after && !seed; ++s) {
    // Cleared before each try, so output from an earlier candidate does not remain in the file.
    fs::remove(candidate);
    const Outcome replayed = Driver(s, candidate.string() + "\nn\n", candidate);
    if (replayed.console == driver.console && replayed.results == driver.results) seed = s;
  }
  ASSERT_TRUE(seed) << "no second between " << before << " and " << after << " gives gep's output";
  const Outcome lab = Process(std::string(GEP_LAB_BINARY) + " replay --seed " + std::to_string(*seed) + " --results '" +
                                  mine.string() + "' --answer n",
                              "", mine);
  // This comparison also covers status and error output, which the seed search did not check.
  ExpectSame(lab, driver);
}

// Overlapping occurrences are counted too, because each search resumes one character after the
// previous match.
int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Waits for the engine to run the Shape it is given.
TEST_F(ReplayTest, AVariantShowsItsOwnRunsAndGenerationsAndAgreesWithItsSweepRecord) {
  const fs::path results = dir_ / "variant.txt";
  // The same flags as on the command line; r carries the status and both output streams.
  const LabResult r = RunLabWith({"replay", "--seed", "6", "--set", "runs=4", "--set", "generations=7", "--results",
                                  results.string(), "--answer", "y"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Four runs print four 'Run N: ' lines.
  EXPECT_EQ(Count(r.out, "Run N: "), 4);
  int lastGeneration = -1;
  std::istringstream console(r.out);
  // Reads the number that starts 14 characters after 'Generation N: ' and keeps the largest; with
  // generations=7 that number is 6, so generations are numbered from 0.
  for (std::string line; std::getline(console, line);)
    if (const auto at = line.find("Generation N: "); at != std::string::npos)
      lastGeneration = std::max(lastGeneration, std::stoi(line.substr(at + 14)));
  EXPECT_EQ(lastGeneration, 6);

  Shape variant;
  variant.runs = 4;
  variant.generations = 7;
  // The record of the same seed and Shape gives the count of successful runs behind the results
  // file's last line.
  const ExecutionRecord record = RecordExecution(6, variant);
  ASSERT_EQ(record.runs.size(), 4u);
  std::ostringstream rate;
  // Formatted with the stream's defaults, as the report is; for example, 3 successes in 4 runs
  // give 0.75.
  rate << "Success rate: " << record.successfulRuns / 4.0 << "\n";
  EXPECT_TRUE(Read(results).ends_with(rate.str())) << Read(results);
}

// The classic values given with --set are the classic experiment, byte for byte.
TEST_F(ReplayTest, ClassicValuesGivenWithSetReplayTheClassicExecution) {
  const fs::path mine = dir_ / "lab.txt", theirs = dir_ / "gep.txt";
  // Setting the classic values explicitly must give exactly the same console, error output and
  // results file as the default program.
  const LabResult r = RunLabWith({"replay", "--seed", "2", "--set", "head=15", "--set", "runs=100", "--set",
                                  "functions=AAAOOONNNIIIXXXDDDRRRMMM", "--results", mine.string(), "--answer", "n"});
  const Outcome driver = Driver(2, theirs.string() + "\nn\n", theirs);
  EXPECT_EQ(r.status, driver.status);
  EXPECT_EQ(r.out, driver.console);
  EXPECT_EQ(r.err, driver.errors);
  EXPECT_EQ(Read(mine), driver.results);
}

// Three genes linked by OR: the header says so, the report prints each gene's
// levels under its number and then the linking function, and the genes are
// those of the sweep record's first winner.
TEST_F(ReplayTest, AVariantOfThreeGenesReportsEachGeneAndTheLinkingFunction) {
  const fs::path results = dir_ / "genes.txt";
  const LabResult r = RunLabWith({"replay", "--seed", "1", "--set", "runs=3", "--set", "head=5", "--set", "genes=3",
                                  "--set", "linking=O", "--results", results.string(), "--answer", "n"});
  ASSERT_EQ(r.status, 1) << r.err;  // stopped at the first solution
  const std::string text = Read(results);
  // The header names the gene count and the OR link directly after the maximum fitness line.
  EXPECT_NE(text.find("Maximum fitness: 128\nGenes per chromosome: 3, linked by OR\n\nFunction and terminal set: \n"),
            std::string::npos)
      << text.substr(0, 200);

  Shape variant;
  variant.runs = 3;
  variant.head = 5;
  variant.genes = 3;
  variant.linking = 'O';
  const ExecutionRecord record = RecordExecution(1, variant);
  ASSERT_TRUE(record.firstWinner);
  const std::string& chromosome = record.firstWinner->chromosome;
  // Three genes of 16 symbols each, which is the gene length at head 5.
  ASSERT_EQ(chromosome.size(), 48u);
  // Two nested ORs join the three genes.
  EXPECT_TRUE(record.firstWinner->expression.starts_with("O(O(")) << record.firstWinner->expression;

  std::string expected = "Expression Tree: \n";
  for (int g = 0; g < 3; ++g) {
    expected += "Gene " + std::to_string(g + 1) + ": \n";
    Expression gene;
    // Each gene is the g-th 16-character slice, translated with head 5.
    TranslateChromosome(std::string_view(chromosome).substr(static_cast<std::size_t>(g) * 16, 16), 5, gene);
    // One line per level, holding that level's filled slots in slot order; a level with none
    // prints an empty line.
    for (int level = 0; level < LevelCount(5); ++level) {
      for (int slot = 0; slot < kLevelWidth; ++slot)
        if (const char c = LevelSlot(gene, level, slot); c != kEmptySlot) expected += c;
      expected += '\n';
    }
  }
  // The report ends with the linking function's name followed by three empty lines.
  expected += "Linking function: OR\n\n\n\n";
  EXPECT_TRUE(text.ends_with(expected)) << text.substr(text.find("Expression Tree"));
}

}  // namespace
}  // namespace gep::lab
