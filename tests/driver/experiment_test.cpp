/*
 * Runs whole experiments through RunProgram on string streams and checks the console, the results
 * file, the exit status and the allocation order against each other. RunWhole wires an
 * Experiment's hooks and allocator to an Observed record, so solved runs, extinctions and
 * replacements are counted apart from the printed text. ParseResults and ParseConsole turn the two
 * texts into counts and sequences, and ExpectCompleteConsole checks the per-run shape those
 * sequences must have. WholeExperiment runs one experiment once for its whole suite and its tests
 * only read the result; the other tests run their own experiments to reach a stop at the prompt,
 * write and open failures and failed allocations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/results_file.hpp"
#include "base/rules.hpp"
#include "driver/program.hpp"
#include "expression/evaluate.hpp"
#include "expression/terminal_coverage.hpp"
#include "support/classic_sizes.hpp"
#include "support/experiment_fixture.hpp"
#include "support/inspection.hpp"

namespace gep {
namespace {

using test_support::EvaluateExpression;

using test_support::kExtinctionLine;
using test_support::kHeader;
using test_support::MakeCharacterDevice;
using test_support::ReadFile;
using test_support::SplitLines;
using test_support::TempDir;

// Seed for most experiments here; the shared suite checks that it reaches at least one solution.
constexpr std::uint32_t kSeed = 7;
// Reaches its first solution in run 0, so experiments that end there are short.
constexpr std::uint32_t kEarlySolutionSeed = 2;

// One call to the experiment's allocator: which heap array was asked for and how many bytes.
struct Allocation {
  HeapArray array;
  std::size_t bytes;
};

// What one whole experiment showed, with the hooks' own count of what happened.
struct Observed {
  // RunProgram's return value; the tests expect 0 for a finished experiment and 1 after a stop at
  // the prompt, a failed write or a failed allocation.
  int status = -1;
  std::string console;
  std::string err;
  std::string file;
  // Runs in which some scored generation had best fitness kMaxFitness; a set, so a run counts once
  // however many of its generations reach it.
  std::set<int> runsReachingMaximum;
  int extinctions = 0;   // scored generations >= 1 in which every fitness was 0
  int replacements = 0;  // fresh populations within runs
  // Only the first eight calls are kept, enough for two generations of four arrays each.
  std::vector<Allocation> firstAllocations;
  // True when the experiment's resultsFile pointer is null once RunProgram has returned.
  bool fileClosed = false;
};

struct Setup {
  std::uint32_t seed = kSeed;
  std::string input;
  std::string filePath;  // read back after the run, when not empty
  // Fails the request when it returns true; sees the experiment's state.
  std::function<bool(const Experiment&, HeapArray)> failWhen;
};

// Runs one experiment to its end on string streams, with hooks that tally what the tests later
// compare with the printed text.
Observed RunWhole(const Setup& setup) {
  Observed seen;
  std::istringstream in(setup.input);
  std::ostringstream out;
  std::ostringstream err;
  // The hooks below capture e and seen by reference, so both must outlive RunProgram, which they
  // do inside this function.
  auto experiment = std::make_unique<Experiment>(Shape{});
  Experiment& e = *experiment;
  e.console = {&in, &out, &err};
  e.hooks.generationScored = [&](const ScoredGeneration& g) {
    if (g.bestFitness == kMaxFitness) seen.runsReachingMaximum.insert(g.run);
    // Extinction is judged from the scores themselves; generation 0 is left out because an
    // all-zero generation 0 is replaced and repeated instead of ending the run.
    if (g.generation >= 1 &&
        std::all_of(e.scores.fitness.begin(), e.scores.fitness.end(), [](double f) { return f == 0.0; }))
      ++seen.extinctions;
  };
  e.hooks.populationReplaced = [&](int, int, bool) { ++seen.replacements; };
  // Every allocation passes through here: the first eight are recorded, failWhen may turn one into
  // a null return, and the rest go to MallocAllocator.
  e.allocate = [&](HeapArray array, std::size_t bytes) -> void* {
    if (seen.firstAllocations.size() < 8) seen.firstAllocations.push_back({array, bytes});
    if (setup.failWhen && setup.failWhen(e, array)) return nullptr;
    return MallocAllocator(array, bytes);
  };
  seen.status = RunProgram(e, setup.seed);
  seen.fileClosed = e.resultsFile == nullptr;
  seen.console = out.str();
  seen.err = err.str();
  // The file is read only after RunProgram has returned, so it holds everything the experiment
  // wrote before closing it.
  if (!setup.filePath.empty()) seen.file = ReadFile(setup.filePath);
  return seen;
}

// "Success rate: " followed by n x 0.01 in the stream's default format.
std::string RateText(int n) {
  // Holds only for n from 0 to 100; the two ends print as whole numbers.
  if (n == 0) return "0";
  if (n == 100) return "1";
  // For 7 the digits are "07", giving "0.07"; 23 gives "0.23"; 50 gives "50", whose trailing zero
  // is dropped to "0.5", as the default format prints 0.5.
  const std::string digits = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  return "0." + (n % 10 == 0 ? digits.substr(0, 1) : digits);
}

// Each fitness case of the classic rule as its values' digits run together, one string per case,
// to match the rule table lines of a report.
std::vector<std::string> CaseLines() {
  std::vector<std::string> lines;
  for (const FitnessCase& c : MakeFitnessCaseTable(kClassicRule)) {
    std::string line;
    for (const std::uint16_t v : c) line += std::to_string(v);
    lines.push_back(line);
  }
  return lines;
}

// Hits of the expression whose levels the report lists.
int HitsOfReportedTree(const std::vector<std::string>& levels) {
  std::string nodes;
  // Joins the levels in order, empty ones adding nothing, into the node string of the tree.
  for (const std::string& level : levels) nodes += level;
  EXPECT_LE(nodes.size(), static_cast<std::size_t>(kGeneLength));
  const std::string chromosome = test_support::Chromosome46(nodes);
  PopulationExpressions grid{};
  // The span takes kGeneLength symbols from the chromosome, so Chromosome46 must give at least
  // that many.
  TranslateChromosome(std::span<const char, kGeneLength>(chromosome.data(), kGeneLength), kHeadLength, grid[0]);
  // An expression lacking the required terminals scores no hits here.
  if (!CheckTerminalCoverage(MallocAllocator, {grid, 1}, kTerminalEntries, true).validCount) return 0;
  const auto table = MakeFitnessCaseTable(kClassicRule);
  const CaseColumns columns = ColumnsOf(table);
  // The XOR sets a bit for each case the expression gets wrong; negating it and counting ones
  // gives the cases it gets right.
  return CountOnes(~(EvaluateExpression(grid[0], columns) ^ columns[kExpected]));
}

struct FileBlocks {
  int reports = 0;
  int extinctions = 0;
  // The lines read after each "Expression Tree: ", appended across reports, kLevels per report
  // while the file lasts.
  std::vector<std::string> reportedTree;
  std::string lastLine;
  std::string error;  // empty when the layout held
};

// Header, then the solution report and extinction lines in any order, then
// the success rate as the last line, when the experiment got that far.
FileBlocks ParseResults(const std::string& file) {
  FileBlocks blocks;
  if (file.substr(0, kHeader.size()) != kHeader) {
    blocks.error = "no header at the start";
    return blocks;
  }
  // Checked before splitting, so the last split element is a whole line.
  if (file.back() != '\n') {
    blocks.error = "the file does not end with a line end";
    return blocks;
  }
  const std::vector<std::string> lines = SplitLines(file.substr(kHeader.size()));
  const std::vector<std::string> cases = CaseLines();
  std::size_t n = 0;
  // Checks the next line and always advances; running past the end counts as a mismatch, and only
  // the first mismatch is kept.
  const auto expect = [&](const std::string& text) {
    if (blocks.error.empty() && (n >= lines.size() || lines[n] != text))
      blocks.error = "line " + std::to_string(n) + ": expected \"" + text + "\"";
    ++n;
  };
  // Each block is told apart by its first line; anything else ends parsing with an error naming
  // the line.
  while (n < lines.size() && blocks.error.empty()) {
    if (lines[n] == kExtinctionLine) {
      ++blocks.extinctions;
      ++n;
      expect("");
    } else if (lines[n] == "Rule table: ") {
      ++blocks.reports;
      ++n;
      expect("cbau123 ");
      for (const std::string& c : cases) expect(c);
      // Three empty lines close the rule table.
      for (int k = 0; k < 3; ++k) expect("");
      expect("Your solution with maximum fitness 128:");
      expect("");
      expect("Expression Tree: ");
      // Levels are taken as they are, empty ones included, without checking their content;
      // HitsOfReportedTree judges them.
      for (int level = 0; level < kLevels && n < lines.size(); ++level) blocks.reportedTree.push_back(lines[n++]);
      for (int k = 0; k < 3; ++k) expect("");
    } else if (lines[n].rfind("Success rate: ", 0) == 0 && n + 1 == lines.size()) {
      blocks.lastLine = lines[n++];
    } else {
      blocks.error = "unexpected line " + std::to_string(n) + ": \"" + lines[n] + "\"";
    }
  }
  return blocks;
}

// Run numbers and, per run, the generation numbers in console order.
struct ConsoleRuns {
  std::vector<int> runs;
  std::vector<std::vector<int>> generations;
  int prompts = 0;
  std::string error;
};

// Reads the console after the opening file-name prompt, collecting the number after each "Run N: "
// and the generation numbers under it, and counting solution prompts. Lines starting "Unable to
// open " are passed over; any other line ends parsing with an error.
ConsoleRuns ParseConsole(const std::string& console) {
  ConsoleRuns parsed;
  const std::string enter = "Enter file name: ";
  if (console.rfind(enter, 0) != 0) {
    parsed.error = "no file-name prompt";
    return parsed;
  }
  std::vector<std::string> lines = SplitLines(console.substr(enter.size()));
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string line = lines[n];
    if (line == "A solution has been found!") {
      if (n + 2 >= lines.size() || lines[n + 1] != "Do you want to continue to see the success rate?" ||
          lines[n + 2].rfind("Y or N? - ", 0) != 0) {
        parsed.error = "incomplete solution notice";
        return parsed;
      }
      ++parsed.prompts;
      n += 2;
      // The prompt has no line end of its own, so whatever was printed next shares its line; the
      // 10 characters of "Y or N? - " are cut off and the rest is parsed as a normal line, or
      // skipped when nothing followed.
      line = lines[n].substr(10);
      if (line.empty()) continue;
    }
    if (line.rfind("Run N: ", 0) == 0) {
      parsed.runs.push_back(std::stoi(line.substr(7)));
      parsed.generations.emplace_back();
    } else if (line.rfind("Generation N: ", 0) == 0 && !parsed.generations.empty()) {
      parsed.generations.back().push_back(std::stoi(line.substr(14)));
    } else if (line.rfind("Unable to open ", 0) != 0) {
      parsed.error = "unexpected console line: \"" + line + "\"";
      return parsed;
    }
  }
  return parsed;
}

// The shape every complete experiment shows on the console.
void ExpectCompleteConsole(const ConsoleRuns& console, int extinctions) {
  ASSERT_EQ(console.error, "");
  ASSERT_EQ(console.runs.size(), static_cast<std::size_t>(kRuns));
  int endedEarly = 0;
  for (int r = 0; r < kRuns; ++r) {
    EXPECT_EQ(console.runs[r], r);
    const std::vector<int>& g = console.generations[r];
    ASSERT_FALSE(g.empty()) << "run " << r;
    EXPECT_EQ(g.front(), 0) << "run " << r;
    // Within a run, generation numbers start at 0 and either repeat, when a pass is redone after a
    // restart, or go up by one.
    for (std::size_t k = 1; k < g.size(); ++k)
      ASSERT_TRUE(g[k] == g[k - 1] || g[k] == g[k - 1] + 1) << "run " << r << " line " << k;
    EXPECT_LE(g.back(), kGenerations - 1) << "run " << r;
    // Counts the runs whose last generation is below kGenerations - 1.
    endedEarly += g.back() < kGenerations - 1;
  }
  // A run that stopped before generation 99 died out.
  EXPECT_LE(endedEarly, extinctions);
}

// One experiment shared by every test of the suite: it runs once in SetUpTestSuite and is freed in
// TearDownTestSuite.
class WholeExperiment : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new TempDir;
    // The input ends before the answer to the solution prompt.
    observed = new Observed(RunWhole({kSeed, dir->File("results.txt") + "\n", dir->File("results.txt"), {}}));
  }
  static void TearDownTestSuite() {
    delete observed;
    delete dir;
  }
  static TempDir* dir;
  static Observed* observed;
};

TempDir* WholeExperiment::dir = nullptr;
Observed* WholeExperiment::observed = nullptr;

TEST_F(WholeExperiment, CompletesWithStatusZeroWhenTheInputEndsAtThePrompt) {
  EXPECT_EQ(observed->status, 0);
  EXPECT_EQ(observed->err, "");
  EXPECT_TRUE(observed->fileClosed);
  // The seed does reach a solution, so the prompt was met with no input left.
  EXPECT_FALSE(observed->runsReachingMaximum.empty());
}

TEST_F(WholeExperiment, ConsoleShowsEveryRunAndGenerationInOrder) {
  const ConsoleRuns console = ParseConsole(observed->console);
  ExpectCompleteConsole(console, observed->extinctions);
  // A single prompt, matching the file's single report: once a solution is reported, later
  // solutions are neither reported nor asked about.
  EXPECT_EQ(console.prompts, 1);
  EXPECT_EQ(observed->console.find("Unable to open"), std::string::npos);
}

TEST_F(WholeExperiment, FileHoldsHeaderOneReportAndTheSuccessRate) {
  const FileBlocks blocks = ParseResults(observed->file);
  ASSERT_EQ(blocks.error, "");
  EXPECT_EQ(blocks.reports, 1);
  // Each extinction counted by the hooks left one extinction line in the file.
  EXPECT_EQ(blocks.extinctions, observed->extinctions);
  ASSERT_EQ(blocks.reportedTree.size(), static_cast<std::size_t>(kLevels));
  // The printed tree must get every fitness case right, so the report is of a true solution.
  EXPECT_EQ(HitsOfReportedTree(blocks.reportedTree), kCaseCount);
  // The rate printed is the hooks' count of solved runs times 0.01.
  EXPECT_EQ(blocks.lastLine, "Success rate: " + RateText(static_cast<int>(observed->runsReachingMaximum.size())));
}

TEST_F(WholeExperiment, EveryGenerationAllocatesItsFourArraysInOrder) {
  // The first two generations ask for the same four arrays in the same order and sizes.
  const std::vector<std::pair<HeapArray, std::size_t>> expected = {{HeapArray::NumMinTerminaisCrom, 1400},
                                                                   {HeapArray::NumMinTerminaisGene, 1400},
                                                                   {HeapArray::CasosFitness, 2048},
                                                                   {HeapArray::Respostas, 25600}};
  ASSERT_EQ(observed->firstAllocations.size(), 8u);
  for (std::size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(observed->firstAllocations[k].array, expected[k % 4].first) << k;
    EXPECT_EQ(observed->firstAllocations[k].bytes, expected[k % 4].second) << k;
  }
}

TEST_F(WholeExperiment, TheSameSeedGivesTheSameBytes) {
  // This time the answer is typed; it must act like the input that had ended.
  const std::string path = dir->File("again.txt");
  const Observed again = RunWhole({kSeed, path + "\ny\n", path, {}});
  EXPECT_EQ(again.status, observed->status);
  // EXPECT_TRUE with a short message keeps a failure from printing both long texts.
  EXPECT_TRUE(again.console == observed->console) << "the console output differs";
  EXPECT_TRUE(again.file == observed->file) << "the results file differs";
}

TEST(ExperimentEnd, TheAnswerNStopsWithTheReportAsTheLastBlock) {
  TempDir dir;
  const std::string path = dir.File("stop.txt");
  // This seed reaches a solution in run 0, and the answer n ends the experiment at once.
  const Observed seen = RunWhole({kEarlySolutionSeed, path + "\nn\n", path, {}});
  EXPECT_EQ(seen.status, 1);
  EXPECT_TRUE(seen.fileClosed);
  EXPECT_EQ(seen.err, "");
  const std::string prompt = "Do you want to continue to see the success rate?\nY or N? - ";
  ASSERT_GE(seen.console.size(), prompt.size());
  // Nothing is printed after the answer: the console ends at the prompt itself.
  EXPECT_EQ(seen.console.substr(seen.console.size() - prompt.size()), prompt);
  const FileBlocks blocks = ParseResults(seen.file);
  EXPECT_EQ(blocks.error, "");
  EXPECT_EQ(blocks.reports, 1);
  // No success rate line: the file ends with the report's three empty lines.
  EXPECT_EQ(blocks.lastLine, "");
  EXPECT_EQ(seen.file.substr(seen.file.size() - 3), "\n\n\n");
}

TEST(ExperimentEnd, AFileThatFailsToBeWrittenEndsWithStatusOne) {
  TempDir dir;
  // A device node in the temporary directory that opens for appending but, as the expected error
  // below shows, does not take the writes in full.
  const std::string full = MakeCharacterDevice(dir, "full", 1, 7);
  ASSERT_NE(full, "") << "could not make a device node: " << std::strerror(errno);
  // No file path is given back, since the device is not read after the run.
  const Observed seen = RunWhole({kSeed, full + "\n", "", {}});
  EXPECT_EQ(seen.status, 1);
  EXPECT_TRUE(seen.fileClosed);
  // The error names the file that failed.
  EXPECT_NE(seen.err.find(full), std::string::npos) << seen.err;
  EXPECT_NE(seen.err.find("could not be written completely"), std::string::npos) << seen.err;
  // The experiment still ran to its end.
  const ConsoleRuns console = ParseConsole(seen.console);
  ExpectCompleteConsole(console, seen.extinctions);
  EXPECT_EQ(seen.console.find("Unable to open"), std::string::npos);
}

TEST(ExperimentEnd, AnUnopenableFileLeavesTheConsoleOnly) {
  TempDir dir;
  // A path inside a directory that does not exist, so opening it fails.
  const std::string path = dir.File("missing/results.txt");
  const Observed seen = RunWhole({kSeed, path + "\n", "", {}});
  EXPECT_EQ(seen.status, 0);
  EXPECT_EQ(seen.err, "");
  // The program does not create the missing directory.
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
  const ConsoleRuns console = ParseConsole(seen.console);
  ExpectCompleteConsole(console, seen.extinctions);

  // Once at start-up, then at every fresh population: each run's start and every replacement.
  const std::string message = "Unable to open " + path + " for appending.";
  const std::vector<std::string> lines = SplitLines(seen.console);
  EXPECT_EQ(lines.front(), "Enter file name: " + message);
  // The +1 is the start-up message, which shares its line with the prompt and so is no exact line
  // match.
  const int count = static_cast<int>(std::count(lines.begin(), lines.end(), message)) + 1;
  EXPECT_EQ(count, 1 + kRuns + seen.replacements);
  // The line right after each run's "Run N: " is the failed open, so the file is tried again at
  // every run start.
  for (std::size_t n = 0; n + 1 < lines.size(); ++n)
    if (lines[n].rfind("Run N: ", 0) == 0) {
      ASSERT_EQ(lines[n + 1], message) << "after " << lines[n];
    }
}

// The 10 MB name of a mistaken paste is echoed at every fresh population:
// shortened, the whole console stays small.
TEST(ExperimentEnd, AHugeUnopenableNameIsEchoedShortenedEveryTime) {
  const std::string name(10'000'000, 'n');
  const Observed seen = RunWhole({kSeed, name + "\n", "", {}});
  EXPECT_EQ(seen.status, 0);
  // kLongestShownName / 2 bytes stay at each end and the middle is replaced by a count of the
  // bytes left out; / 2 * 2 keeps that count exact when kLongestShownName is odd.
  const std::string shown = name.substr(0, kLongestShownName / 2) + "...[" +
                            std::to_string(name.size() - kLongestShownName / 2 * 2) + " bytes left out]..." +
                            name.substr(name.size() - kLongestShownName / 2);
  const std::string message = "Unable to open " + shown + " for appending.";
  const std::vector<std::string> lines = SplitLines(seen.console);
  EXPECT_EQ(lines.front(), "Enter file name: " + message);
  // No +1 here: the start-up message shares its line with the prompt and is matched above instead.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), message), kRuns + seen.replacements);
  // The console stays under 1 000 000 bytes although the name alone is 10 000 000.
  EXPECT_LT(seen.console.size(), 1'000'000u);
}

// Wraps a HeapArray so gtest prints the array's name for each parameter.
struct FailingArray {
  HeapArray array;
  friend void PrintTo(const FailingArray& f, std::ostream* os) { *os << HeapArrayName(f.array); }
};

class OutOfMemory : public ::testing::TestWithParam<FailingArray> {};

TEST_P(OutOfMemory, EndsWithTheMessageAndKeepsTheFileWrittenSoFar) {
  const HeapArray failing = GetParam().array;
  TempDir dir;
  const std::string path = dir.File("oom.txt");
  // The allocation fails once a report is in the file, to show it is kept.
  const Observed seen =
      RunWhole({kEarlySolutionSeed, path + "\ny\n", path,
                [failing](const Experiment& e, HeapArray array) { return e.solutionReported && array == failing; }});
  EXPECT_EQ(seen.status, 1);
  EXPECT_TRUE(seen.fileClosed);
  const std::string message = "Error! No memory for " + std::string(HeapArrayName(failing)) + "!!";
  ASSERT_GE(seen.console.size(), message.size());
  // The message is the very last console output, with no line end after it.
  EXPECT_EQ(seen.console.substr(seen.console.size() - message.size()), message);
  const std::vector<std::string> lines = SplitLines(seen.console);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), message);
  // The line before is the generation's, possibly behind the answered prompt.
  std::string before = lines[lines.size() - 2];
  if (before.rfind("Y or N? - ", 0) == 0) before = before.substr(10);
  EXPECT_EQ(before.rfind("Generation N: ", 0), 0u) << before;

  const FileBlocks blocks = ParseResults(seen.file);
  EXPECT_EQ(blocks.error, "");
  EXPECT_EQ(blocks.reports, 1);
  // No success rate line: the experiment ended before finishing.
  EXPECT_EQ(blocks.lastLine, "");
}

// Each instance is named after its array, so a failure shows which allocation failed.
INSTANTIATE_TEST_SUITE_P(Arrays, OutOfMemory,
                         ::testing::Values(FailingArray{HeapArray::NumMinTerminaisCrom},
                                           FailingArray{HeapArray::NumMinTerminaisGene},
                                           FailingArray{HeapArray::CasosFitness}, FailingArray{HeapArray::Respostas}),
                         [](const auto& info) { return std::string(HeapArrayName(info.param.array)); });

}  // namespace
}  // namespace gep
