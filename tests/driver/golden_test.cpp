// The complete bytes of whole experiments and of constructed passes, compared
// with files under tests/data that were written by the program itself. Any
// change to what gep writes, or to the order of its random draws, shows here.
//
// To write the files again after a deliberate change of output:
//   build/gep-tests-driver --gtest_also_run_disabled_tests --gtest_filter='*RegenerateGoldenFiles*'
// then review the diff of tests/data before committing it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/rules.hpp"
#include "driver/program.hpp"
#include "support/experiment_fixture.hpp"

namespace gep {
namespace {

using test_support::Chromosome46;
using test_support::FillPopulation;
using test_support::ReadFile;
using test_support::StreamExperiment;
using test_support::TempDir;
using test_support::WriteFile;

// The sources are compiled by absolute path, so the data folder is found from here.
std::filesystem::path DataDir() { return std::filesystem::path(__FILE__).parent_path().parent_path() / "data"; }

struct GoldenFile {
  std::string name;
  std::string bytes;
};

// A whole execution of gep for one clock second and the typed input.
struct SeedCase {
  std::string name;
  std::uint32_t seed;
  std::string input;
  int exitStatus;
};
void PrintTo(const SeedCase& c, std::ostream* os) { *os << c.name; }

// "y": 100 runs and the success rate; "n": the end at the first solution;
// input that ends at the prompt: the experiment goes on as after "y".
const std::vector<SeedCase> kSeedCases = {
    {"seed_3_yes", 3, "results.txt\ny\n", 0},
    {"seed_5_no", 5, "results.txt\nn\n", 1},
    {"seed_8_input_ends", 8, "results.txt\n", 0},
};

std::vector<GoldenFile> RunSeedCase(const SeedCase& c, int& exitStatus) {
  TempDir dir;
  if (!dir.Valid()) return {};
  std::istringstream in(c.input);
  std::ostringstream out, err;
  // The real opener, inside the temporary directory; fresh populations reopen through it too.
  exitStatus = RunProgram(Shape{}, in, out, err, c.seed,
                          [&dir](const std::string& name) { return OpenForAppending(dir.File(name)); });
  return {{c.name + ".console", out.str() + (err.str().empty() ? "" : "\n[error stream]\n" + err.str())},
          {c.name + ".results", ReadFile(dir.File("results.txt"))}};
}

// A pass on a prepared population with a known generator state, and what it
// leaves: console, results file, generator and both forms of the population.
struct PassCase {
  std::string name;
  std::string_view chromosome;  // every individual, padded with 'u'
  int generation;
  std::uint32_t generator;
  bool reopenFails;  // the reopen of a fresh population reports it on the console
  PassOutcome outcome;
};
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

// A root that is a terminal makes a one-symbol expression, which lacks four
// terminals; the negated target rule is valid and answers every case wrongly.
const std::vector<PassCase> kPassCases = {
    {"restart_generation_0_no_valid_expression", "c", 0, 12345, false, PassOutcome::Restarted},
    {"restart_generation_0_without_fitness", test_support::kLosingExpression, 0, 4000000000u, true,
     PassOutcome::Restarted},
    {"extinction_generation_3", test_support::kLosingExpression, 3, 12345, false, PassOutcome::Extinct},
};

std::string RenderPopulation(const Experiment& e) {
  std::ostringstream text;
  for (int i = 0; i < kPopulationSize; ++i) {
    text << std::string_view(e.populationSymbols.data() + i * kGeneLength, kGeneLength);
    for (int p = 0; p < kGeneLength; ++p) text << ' ' << +e.populationCodes[i * kGeneLength + p];
    text << '\n';
  }
  return text.str();
}

std::vector<GoldenFile> RunPassCase(const PassCase& c, PassOutcome& outcome) {
  StreamExperiment pass;
  pass.UseStringResults();
  Experiment& e = *pass.experiment;
  e.fileName = "results.txt";
  if (c.reopenFails) e.openResultsFile = [](const std::string&) { return std::unique_ptr<std::ostream>(); };
  e.generator = c.generator;
  e.run = 2;
  FillPopulation(e.populationCodes, e.populationSymbols, Chromosome46(c.chromosome));
  // The run's history so far: the same chromosome, scored 1, so that the
  // elite copy changes nothing.
  const std::string best = Chromosome46(c.chromosome);
  for (int g = 0; g < c.generation; ++g) {
    std::copy(best.begin(), best.end(), e.history.generationBestText.begin() + g * kGeneLength);
    e.history.generationBestFitness[g] = 1;
  }
  outcome = RunGenerationPass(e, c.generation);
  std::ostringstream text;
  text << "== console\n"
       << pass.out.str() << "== results\n"
       << pass.results->str() << "== generator\n"
       << e.generator << "\n== population: symbols, then codes\n"
       << RenderPopulation(e);
  return {{c.name + ".txt", text.str()}};
}

std::vector<GoldenFile> AllGoldenFiles() {
  std::vector<GoldenFile> files;
  for (const SeedCase& c : kSeedCases) {
    int status = -1;
    for (GoldenFile& f : RunSeedCase(c, status)) files.push_back(std::move(f));
  }
  for (const PassCase& c : kPassCases) {
    PassOutcome outcome{};
    for (GoldenFile& f : RunPassCase(c, outcome)) files.push_back(std::move(f));
  }
  return files;
}

// The first differing line, so that a failure says where rather than dumping
// ten thousand lines.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  const std::size_t lineStart = expected.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
  const auto line = [&](const std::string& s) { return s.substr(from, s.find('\n', from) - from); };
  return "first difference at byte " + std::to_string(at) + "\n  expected line: " + line(expected) +
         "\n  actual line:   " + line(actual);
}

class SeedGolden : public ::testing::TestWithParam<SeedCase> {};

TEST_P(SeedGolden, ConsoleAndResultsFileAreTheRecordedBytes) {
  int status = -1;
  const std::vector<GoldenFile> files = RunSeedCase(GetParam(), status);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(status, GetParam().exitStatus);
  for (const GoldenFile& f : files) {
    const std::string expected = ReadFile(DataDir() / f.name);
    ASSERT_FALSE(expected.empty()) << "missing " << (DataDir() / f.name);
    EXPECT_TRUE(expected == f.bytes) << f.name << ": " << FirstDifference(expected, f.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeedGolden, ::testing::ValuesIn(kSeedCases),
                         [](const auto& info) { return info.param.name; });

// The files of the three seeds show what they are meant to show, so that a
// regeneration with the wrong seeds cannot pass unnoticed.
TEST(SeedGoldenFiles, CoverTheThreeEndings) {
  const auto console = [](const std::string& name) { return ReadFile(DataDir() / (name + ".console")); };
  const auto results = [](const std::string& name) { return ReadFile(DataDir() / (name + ".results")); };
  const std::string prompt = "Y or N? - ";
  for (const std::string name : {"seed_3_yes", "seed_8_input_ends"}) {
    const std::string text = console(name);
    const std::size_t at = text.find(prompt);
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_EQ(text.find(prompt, at + 1), std::string::npos) << name << ": asked twice";
    EXPECT_NE(text.find("Generation N: 99\n", at), std::string::npos) << name << ": did not go on";
    EXPECT_NE(console(name).find("Run N: 99\n"), std::string::npos) << name;
    EXPECT_NE(results(name).find("Success rate: "), std::string::npos) << name;
  }
  const std::string stopped = console("seed_5_no");
  ASSERT_GE(stopped.size(), prompt.size());
  EXPECT_EQ(stopped.substr(stopped.size() - prompt.size()), prompt);
  EXPECT_EQ(results("seed_5_no").find("Success rate: "), std::string::npos);
  EXPECT_NE(results("seed_5_no").find("Your solution with maximum fitness 128:"), std::string::npos);
}

class PassGolden : public ::testing::TestWithParam<PassCase> {};

TEST_P(PassGolden, ConsoleResultsAndNewPopulationAreTheRecordedBytes) {
  PassOutcome outcome{};
  const std::vector<GoldenFile> files = RunPassCase(GetParam(), outcome);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(outcome, GetParam().outcome);
  const std::string expected = ReadFile(DataDir() / files[0].name);
  ASSERT_FALSE(expected.empty()) << "missing " << (DataDir() / files[0].name);
  EXPECT_TRUE(expected == files[0].bytes) << files[0].name << ": " << FirstDifference(expected, files[0].bytes);
}

INSTANTIATE_TEST_SUITE_P(Passes, PassGolden, ::testing::ValuesIn(kPassCases),
                         [](const auto& info) { return info.param.name; });

// Writes every file again from the program as it is; see the top of the file.
TEST(Golden, DISABLED_RegenerateGoldenFiles) {
  std::filesystem::create_directories(DataDir());
  for (const GoldenFile& f : AllGoldenFiles()) WriteFile(DataDir() / f.name, f.bytes);
}

}  // namespace
}  // namespace gep
