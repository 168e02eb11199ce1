// Whole experiments at other numbers than the classic ones: what each number
// must change, seen from outside the stages.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/rules.hpp"
#include "driver/program.hpp"
#include "genome/initial_population.hpp"
#include "support/experiment_fixture.hpp"

namespace gep {
namespace {

constexpr std::string_view kTerminals = "cua13";

Shape SmallShape(int population, int head, std::string_view functions) {
  Shape shape;
  shape.runs = 3;
  shape.generations = 8;
  shape.population = population;
  shape.head = head;
  SetFunctionEntries(shape, functions);
  shape.mutations = 9;
  shape.isTranspositions = head >= 5 ? 2 : 0;
  shape.rootTranspositions = 2;
  shape.recombinations = 4;
  return shape;
}

// The experiment, answering "y" at the prompt, with its results file kept.
struct Outcome {
  int status = 0;
  std::string console, results;
};

template <class Watch>
Outcome RunShape(const Shape& shape, std::uint32_t seed, Watch watch) {
  test_support::StreamExperiment s("results.txt y\n", shape);
  std::stringbuf results;  // outlives the stream the experiment closes
  bool first = true;
  // The first open is the start-up's; the reopens of fresh populations write nothing.
  s.experiment->openResultsFile = [&](const std::string& name) -> std::unique_ptr<std::ostream> {
    if (!std::exchange(first, false)) return OpenDiscardingSink(name);
    return std::make_unique<std::ostream>(&results);
  };
  Experiment& e = *s.experiment;
  e.hooks.generationScored = [&](const ScoredGeneration& g) { watch(e, g); };
  Outcome outcome;
  outcome.status = RunProgram(e, seed);
  outcome.console = s.out.str();
  outcome.results = results.str();
  return outcome;
}

TEST(VariantExperiment, APopulationOfSevenKeepsSevenIndividualsThroughEveryStage) {
  const Shape shape = SmallShape(7, 5, "AOIM");
  int scorings = 0;
  RunShape(shape, 11, [&](const Experiment& e, const ScoredGeneration& g) {
    ++scorings;
    ASSERT_EQ(e.populationCodes.size(), 7u * 16);
    ASSERT_EQ(e.populationSymbols.size(), 7u * 16);
    ASSERT_EQ(e.expressions.size(), 7u);
    ASSERT_EQ(e.validityMarks.size(), 7u);
    ASSERT_EQ(e.scores.fitness.size(), 7u);
    ASSERT_LT(g.bestIndex, 7);
    ASSERT_EQ(g.bestSymbols.size(), 16u);
  });
  EXPECT_GE(scorings, 3 * 8);
}

TEST(VariantExperiment, HeadThreeGivesChromosomesOfTenWhoseHeadsHoldOnlyTheGivenFunctions) {
  const Shape shape = SmallShape(20, 3, "M");
  int scorings = 0;
  RunShape(shape, 5, [&](const Experiment& e, const ScoredGeneration&) {
    ++scorings;
    for (int i = 0; i < 20; ++i)
      for (int p = 0; p < 10; ++p) {
        const char symbol = e.populationSymbols[static_cast<std::size_t>(i * 10 + p)];
        const bool terminal = kTerminals.find(symbol) != std::string_view::npos;
        if (p < 3)
          ASSERT_TRUE(terminal || symbol == 'M') << "individual " << i << " position " << p << ": " << symbol;
        else
          ASSERT_TRUE(terminal) << "individual " << i << " tail position " << p << ": " << symbol;
      }
  });
  EXPECT_GT(scorings, 0);
}

TEST(VariantExperiment, RunsAndGenerationsBoundTheLoopsAndTheSuccessRate) {
  Shape shape = SmallShape(30, 7, "AAOOIIMM");
  shape.runs = 4;
  shape.generations = 6;
  int successes = 0, lastRun = -1;
  bool solved = false;
  int highestGeneration = -1;
  const Outcome outcome = RunShape(shape, 21, [&](const Experiment&, const ScoredGeneration& g) {
    if (g.run != lastRun) {
      successes += solved;
      solved = false;
      lastRun = g.run;
    }
    solved = solved || g.bestFitness == kMaxFitness;
    highestGeneration = std::max(highestGeneration, g.generation);
  });
  successes += solved;
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(lastRun, 3);
  EXPECT_EQ(highestGeneration, 5);
  EXPECT_NE(outcome.console.find("Run N: 3\n"), std::string::npos);
  EXPECT_EQ(outcome.console.find("Run N: 4\n"), std::string::npos);
  EXPECT_EQ(outcome.console.find("Generation N: 6\n"), std::string::npos);
  EXPECT_NE(outcome.results.find("Number of runs: 4\nNumber of generations: 6\nPopulation size: 30\n"),
            std::string::npos);
  std::ostringstream rate;
  rate << "Success rate: " << successes * 0.25 << "\n";
  EXPECT_TRUE(outcome.results.ends_with(rate.str())) << outcome.results.substr(outcome.results.size() - 40);
}

TEST(VariantExperiment, TheHeaderStatesTheVariantsNumbersAndFunctions) {
  const Shape shape = SmallShape(12, 4, "XXN");
  std::ostringstream header;
  WriteHeader(header, shape);
  EXPECT_EQ(header.str(),
            "Number of runs: 3\n"
            "Number of generations: 8\n"
            "Population size: 12\n"
            "Maximum fitness: 128\n"
            "\n"
            "Function and terminal set: \n"
            "c  a  u  1  3\n"
            "X- XOR.\n"
            "\n");
}

TEST(VariantExperiment, RepeatedLettersWeightTheirFunction) {
  // Three entries of A against one of N: about three roots in four are A.
  Shape shape = SmallShape(1000, 21, "AAAN");
  std::vector<std::int32_t> codes(static_cast<std::size_t>(PopulationPositions(shape)));
  std::vector<char> symbols(codes.size());
  std::uint32_t state = 99;
  SharedRandomSource random(state);
  DrawRandomPopulation(random, codes, symbols, shape);
  int a = 0;
  for (int i = 0; i < 1000; ++i) {
    const char root = symbols[static_cast<std::size_t>(i * GeneLength(shape.head))];
    ASSERT_TRUE(root == 'A' || root == 'N') << root;
    a += root == 'A';
    // Codes 1..3 are the A entries, 4 the N entry.
    EXPECT_EQ(codes[static_cast<std::size_t>(i * GeneLength(shape.head))] == 4, root == 'N');
  }
  EXPECT_GT(a, 700);
  EXPECT_LT(a, 800);
}

}  // namespace
}  // namespace gep
