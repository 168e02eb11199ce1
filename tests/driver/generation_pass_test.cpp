/*
 * Drives single generation passes of a prepared experiment and checks each PassOutcome against the
 * console, the results string, the run history and the population. PreparedPass sets up a
 * third-run experiment with a fixed generator, fills the population from one chromosome and
 * records the replacement and scoring hooks; Record writes a best into the history as an earlier
 * generation would have. The reproduction tests replay selection and the four operators with the
 * general kernels on one SharedRandomSource from the state seen at scoring, so a pass must use
 * that generator and that order of stages.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/rules.hpp"
#include "driver/program.hpp"
#include "genome/initial_population.hpp"
#include "reproduction/is_transposition.hpp"
#include "reproduction/point_mutation.hpp"
#include "reproduction/recombination.hpp"
#include "reproduction/root_transposition.hpp"
#include "support/classic_sizes.hpp"
#include "support/experiment_fixture.hpp"

namespace gep {
namespace {

using test_support::Chromosome46;
using test_support::FillPopulation;
using test_support::StreamExperiment;

// Arguments of one populationReplaced call; scored tells whether the replaced population had been
// scored before it was replaced.
struct Replacement {
  int run;
  int generation;
  bool scored;
};

// An experiment in its third run with a prepared population, seeded generator
// and results going to a string.
struct PreparedPass : StreamExperiment {
  std::vector<Replacement> replacements;
  std::vector<std::string> scoredIndividualZero;  // individual 0 as each scoring saw it

  explicit PreparedPass(std::string_view chromosome, std::string input = "") : StreamExperiment(std::move(input)) {
    UseStringResults();
    Experiment& e = *experiment;
    e.generator = 12345;
    e.run = 2;
    FillPopulation(e.populationCodes, e.populationSymbols, Chromosome46(chromosome));
    e.hooks.populationReplaced = [this](int run, int generation, bool scored) {
      replacements.push_back({run, generation, scored});
    };
    e.hooks.generationScored = [this, &e](const ScoredGeneration&) {
      // Takes the first kGeneLength symbols, individual 0, as they stand at the moment of scoring.
      scoredIndividualZero.emplace_back(e.populationSymbols.data(), kGeneLength);
    };
  }

  // A random population from a sequence of its own, so that the experiment's
  // generator is untouched.
  void DrawPopulationApart() {
    std::uint32_t other = 99;
    // The source advances other, a local, so e.generator keeps the value set in the constructor.
    SharedRandomSource drawer(other);
    DrawRandomPopulation(drawer, experiment->populationCodes, experiment->populationSymbols, Shape{});
  }

  // Entry g of the history holds the given chromosome as the best.
  void Record(int generation, std::string_view chromosome, double fitness) {
    const std::string text = Chromosome46(chromosome);
    // The history text holds kGeneLength symbols per generation, so generation g's best starts at
    // g * kGeneLength.
    std::copy(text.begin(), text.end(), experiment->history.generationBestText.begin() + generation * kGeneLength);
    experiment->history.generationBestFitness[generation] = fitness;
  }

  // True when every individual looks newly drawn: its root code is a function, 1 to
  // kFunctionCount, each tail code is a terminal, above kFunctionCount up to kSymbolCount, and
  // each symbol is FunctionTerminalSet at its code minus one. A terminal root, as in
  // kNoValidExpression, fails it, so passing shows the population was replaced.
  bool IsFreshPopulation() const {
    const Experiment& e = *experiment;
    for (int i = 0; i < kPopulationSize; ++i) {
      const Code* codes = e.populationCodes.data() + i * kGeneLength;
      if (codes[0] < 1 || codes[0] > kFunctionCount) return false;
      for (int p = 0; p < kGeneLength; ++p) {
        if (p >= kHeadLength && (codes[p] <= kFunctionCount || codes[p] > kSymbolCount)) return false;
        if (e.populationSymbols[i * kGeneLength + p] != FunctionTerminalSet[codes[p] - 1]) return false;
      }
    }
    return true;
  }
};

// A root that is a terminal makes a one-symbol expression, which lacks four terminals.
constexpr std::string_view kNoValidExpression = "c";

class NoValidExpression : public ::testing::TestWithParam<int> {};

TEST_P(NoValidExpression, ReplacesThePopulationAndRepeatsTheGeneration) {
  const int generation = GetParam();
  PreparedPass pass(kNoValidExpression);
  Experiment& e = *pass.experiment;
  // A later generation gets a recorded best for the generation before, as a run would have left.
  if (generation >= 1) pass.Record(generation - 1, kNoValidExpression, 3);
  const RunHistory historyBefore = e.history;

  EXPECT_EQ(RunGenerationPass(e, generation), PassOutcome::Restarted);
  EXPECT_EQ(pass.out.str(), "Generation N: " + std::to_string(generation) + "\n");
  EXPECT_EQ(pass.results->str(), "");
  EXPECT_EQ(e.history.generationBestFitness, historyBefore.generationBestFitness);
  EXPECT_EQ(e.history.generationBestText, historyBefore.generationBestText);
  // Nothing was scored: the population was replaced before scoring.
  EXPECT_TRUE(pass.scoredIndividualZero.empty());
  ASSERT_EQ(pass.replacements.size(), 1u);
  EXPECT_EQ(pass.replacements[0].run, 2);
  EXPECT_EQ(pass.replacements[0].generation, generation);
  EXPECT_FALSE(pass.replacements[0].scored);
  EXPECT_TRUE(pass.IsFreshPopulation());
}

// Generation 0 and a later one restart the same way when no expression is valid.
INSTANTIATE_TEST_SUITE_P(Generations, NoValidExpression, ::testing::Values(0, 4));

TEST(RestartedGeneration, TheRepeatedPassPutsTheRecordedBestOverTheFreshPopulation) {
  // An invalid best (c AND a lacks u, 1 and 3): in a real run the recorded best
  // always has fitness, so a later generation never lacks a valid expression;
  // this one lets the pass restart and still shows where the elite copy goes.
  const std::string best = Chromosome46("Aca", '1');
  PreparedPass pass(kNoValidExpression, "y\n");
  pass.Record(6, best, 99);
  EXPECT_EQ(RunGenerationPass(*pass.experiment, 7), PassOutcome::Restarted);
  // The repeated pass works on the fresh population, whose outcome depends on the draw, so only
  // Stopped and OutOfMemory are ruled out.
  const PassOutcome again = RunGenerationPass(*pass.experiment, 7);
  EXPECT_NE(again, PassOutcome::Stopped);
  EXPECT_NE(again, PassOutcome::OutOfMemory);
  // Two lines of 16 characters each: the generation is printed again when the pass is redone.
  EXPECT_EQ(pass.out.str().substr(0, 32), "Generation N: 7\nGeneration N: 7\n");
  ASSERT_EQ(pass.scoredIndividualZero.size(), 1u);
  // Individual 0 at scoring is the best recorded for generation 6, copied over the fresh
  // population.
  EXPECT_EQ(pass.scoredIndividualZero[0], best);
}

TEST(InitialScreening, AGenerationZeroWithoutFitnessIsReplaced) {
  // Every individual is the negated target rule: valid, and no case right.
  PreparedPass pass(test_support::kLosingExpression);
  Experiment& e = *pass.experiment;
  EXPECT_EQ(RunGenerationPass(e, 0), PassOutcome::Restarted);
  EXPECT_EQ(pass.out.str(), "Generation N: 0\n");
  EXPECT_EQ(pass.results->str(), "");
  EXPECT_EQ(pass.scoredIndividualZero.size(), 1u);
  for (const double f : e.scores.fitness) ASSERT_EQ(f, 0.0);
  ASSERT_EQ(pass.replacements.size(), 1u);
  // Unlike the invalid case, this population was scored before it was replaced.
  EXPECT_TRUE(pass.replacements[0].scored);
  EXPECT_EQ(pass.replacements[0].generation, 0);
  // Nothing is recorded for generation 0: its fitness stays 0 and its history text starts with a
  // zero byte.
  EXPECT_EQ(e.history.generationBestFitness[0], 0.0);
  EXPECT_EQ(e.history.generationBestText[0], '\0');
  EXPECT_TRUE(pass.IsFreshPopulation());
}

TEST(Extinction, ALaterGenerationWithoutFitnessEndsTheRun) {
  PreparedPass pass(test_support::kLosingExpression);
  Experiment& e = *pass.experiment;
  pass.Record(2, test_support::kLosingExpression, 1);
  const std::vector<Code> before = e.populationCodes;
  const std::uint32_t generatorBefore = e.generator;

  EXPECT_EQ(RunGenerationPass(e, 3), PassOutcome::Extinct);
  EXPECT_EQ(pass.out.str(), "Generation N: 3\n");
  // The extinction line followed by an empty line; the size check pins the exact bytes, each
  // escape being one byte.
  EXPECT_EQ(pass.results->str(),
            "Popula\xE7\xE3o exclu\xED"
            "da!\n\n");
  EXPECT_EQ(pass.results->str().size(), 21u);
  EXPECT_TRUE(pass.replacements.empty());
  EXPECT_EQ(e.history.generationBestFitness[3], 0.0);
  // Extinction leaves the population and the generator untouched, so no reproduction took place.
  EXPECT_EQ(e.populationCodes, before);
  EXPECT_EQ(e.generator, generatorBefore);
}

TEST(GenerationPass, AWinningGenerationIsReportedOnceAndReproduces) {
  PreparedPass pass(test_support::kWinningExpression, "y\n");
  Experiment& e = *pass.experiment;
  const std::string winner = Chromosome46(test_support::kWinningExpression);

  EXPECT_EQ(RunGenerationPass(e, 0), PassOutcome::Reproduced);
  EXPECT_TRUE(e.solutionReported);
  EXPECT_EQ(e.history.generationBestFitness[0], 128.0);
  EXPECT_EQ(std::string(e.history.generationBestText.data(), kGeneLength), winner);
  const std::string report = pass.results->str();
  // The first 22 characters are the rule table's heading line and the line after it.
  EXPECT_EQ(report.substr(0, 22), "Rule table: \ncbau123 \n");
  EXPECT_NE(report.find("Your solution with maximum fitness 128:\n\nExpression Tree: \n"
                        "I\nuOA\ncA3O\naAcO\n13a1\n"),
            std::string::npos);
  // The heap arrays of the generation are released once it is over.
  EXPECT_EQ(e.pCasosFitness, nullptr);
  EXPECT_EQ(e.pRespostas, nullptr);
  // Selection and the operators changed the population, and the symbols follow the codes.
  for (int n = 0; n < kPopulationPositions; ++n)
    ASSERT_EQ(e.populationSymbols[n], FunctionTerminalSet[e.populationCodes[n] - 1]) << n;

  // The next generation starts from the recorded winner and is not reported again.
  const std::string consoleAfterFirst = pass.out.str();
  // solutionReported is now set, so the second winning generation writes nothing to the results
  // and asks nothing.
  EXPECT_EQ(RunGenerationPass(e, 1), PassOutcome::Reproduced);
  EXPECT_EQ(pass.results->str(), report);
  EXPECT_EQ(pass.out.str(), consoleAfterFirst + "Generation N: 1\n");
  // Individual 0 at the second scoring is the recorded winner, put over the reproduced population.
  EXPECT_EQ(pass.scoredIndividualZero.back(), winner);
  EXPECT_EQ(e.history.generationBestFitness[1], 128.0);
}

TEST(GenerationPass, ReproductionRunsTheStagesInTheirOrderOnOneSequence) {
  PreparedPass pass(kNoValidExpression);
  Experiment& e = *pass.experiment;
  // A drawn population instead of copies of "c", so scoring and selection have valid expressions
  // to work on.
  pass.DrawPopulationApart();
  struct AtScoring {
    std::vector<Code> codes;
    std::vector<char> symbols;
    Scores scores;
    std::uint32_t generator;
  };
  auto seen = std::make_unique<AtScoring>();
  e.hooks.generationScored = [&seen, &e](const ScoredGeneration&) {
    *seen = {e.populationCodes, e.populationSymbols, e.scores, e.generator};
  };

  ASSERT_EQ(RunGenerationPass(e, 0), PassOutcome::Reproduced);
  // Below the maximum, so no report or prompt comes between scoring and reproduction and the
  // replay can start from the generator state seen at scoring.
  ASSERT_LT(seen->scores.bestFitness, kMaxFitness);

  std::vector<Code> codes = seen->codes;
  // The replay advances this copy of the generator state, which must end equal to the
  // experiment's.
  std::uint32_t state = seen->generator;
  SharedRandomSource random(state);
  const Shape classic;
  // Selection, root transposition, IS transposition, point mutation, then one-point recombination,
  // all drawing from the same source in that order.
  RouletteSelect<kAnyLengths>(random, seen->scores.fitness, ComputeGenerationTotals(seen->scores.fitness), codes,
                              classic);
  RootTransposition<kAnyLengths>(random, codes, classic);
  IsTransposition<kAnyLengths>(random, codes, classic);
  PointMutation<kAnyLengths>(random, codes, classic);
  OnePointRecombination<kAnyLengths>(random, codes, classic);
  EXPECT_EQ(e.populationCodes, codes);
  EXPECT_EQ(e.generator, state);
  std::vector<char> symbols(codes.size());
  CodesToSymbols(codes, symbols, FunctionTerminalSet);
  EXPECT_EQ(e.populationSymbols, symbols);
  // The best as it stood when scored.
  EXPECT_EQ(e.history.generationBestFitness[0], seen->scores.bestFitness);
  EXPECT_EQ(std::string(e.history.generationBestText.data(), kGeneLength),
            std::string(seen->symbols.data() + seen->scores.bestIndex * kGeneLength, kGeneLength));
}

// Each shape runs the pass compiled for the classic numbers it has; whichever
// that is, it translates and reproduces as the general kernels do.
TEST(GenerationPass, EveryCompiledPassAgreesWithTheGeneralKernels) {
  struct Case {
    int population, head;
  };
  // Each of the two population sizes is paired with each of the two head lengths, giving four
  // shapes.
  for (const Case c :
       {Case{kPopulationSize, kHeadLength}, Case{kPopulationSize, 10}, Case{60, kHeadLength}, Case{60, 10}}) {
    SCOPED_TRACE(testing::Message() << "population " << c.population << ", head " << c.head);
    Shape shape;
    shape.population = c.population;
    shape.head = c.head;
    StreamExperiment s("", shape);
    s.UseStringResults();
    Experiment& e = *s.experiment;
    // Marked as already reported, so a winning generation reproduces with no report and no prompt
    // on the empty input.
    e.solutionReported = true;
    e.generator = 2024;
    MakeInitialPopulation(e);
    struct AtScoring {
      std::vector<Code> codes;
      std::vector<char> symbols;
      std::vector<Expression> expressions;
      Scores scores;
      std::uint32_t generator = 0;
    } seen;
    e.hooks.generationScored = [&](const ScoredGeneration&) {
      seen = {e.populationCodes, e.populationSymbols, e.expressions, e.scores, e.generator};
    };
    int passes = 0;
    while (RunGenerationPass(e, 0) != PassOutcome::Reproduced) ASSERT_LT(++passes, 50);

    // The general kernels get each individual's symbols at the gene length the head gives.
    const auto gene = static_cast<std::size_t>(GeneLength(c.head));
    for (std::size_t i = 0; i < seen.expressions.size(); ++i) {
      Expression general;
      TranslateChromosome(std::span(seen.symbols).subspan(i * gene, gene), c.head, general);
      // The pass has since rejected the expressions lacking a terminal.
      if (!HasRoot(seen.expressions[i])) continue;
      ASSERT_EQ(std::string_view(seen.expressions[i].nodes.data(), seen.expressions[i].nodeCount),
                std::string_view(general.nodes.data(), general.nodeCount))
          << "individual " << i;
      ASSERT_EQ(seen.expressions[i].head, c.head);
    }
    std::vector<Code> codes = seen.codes;
    std::uint32_t state = seen.generator;
    SharedRandomSource random(state);
    RouletteSelect<kAnyLengths>(random, seen.scores.fitness, ComputeGenerationTotals(seen.scores.fitness), codes,
                                shape);
    RootTransposition<kAnyLengths>(random, codes, shape);
    IsTransposition<kAnyLengths>(random, codes, shape);
    PointMutation<kAnyLengths>(random, codes, shape);
    OnePointRecombination<kAnyLengths>(random, codes, shape);
    EXPECT_EQ(e.populationCodes, codes);
    EXPECT_EQ(e.generator, state);
  }
}

TEST(GenerationPass, TheHookSeesTheBestIndividualOfTheScoring) {
  PreparedPass pass(kNoValidExpression);
  Experiment& e = *pass.experiment;
  pass.DrawPopulationApart();
  int calls = 0;
  e.hooks.generationScored = [&](const ScoredGeneration& g) {
    ++calls;
    EXPECT_EQ(g.run, 2);
    EXPECT_EQ(g.generation, 0);
    EXPECT_EQ(g.bestFitness, e.scores.bestFitness);
    EXPECT_EQ(g.bestIndex, e.scores.bestIndex);
    // The last of the fittest.
    for (int i = g.bestIndex + 1; i < kPopulationSize; ++i) EXPECT_LT(e.scores.fitness[i], g.bestFitness) << i;
    EXPECT_EQ(std::string(g.bestSymbols.begin(), g.bestSymbols.end()),
              std::string(e.populationSymbols.data() + g.bestIndex * kGeneLength, kGeneLength));
    Expression translated;
    TranslateChromosome(g.bestSymbols, kHeadLength, translated);
    // One gene per individual.
    ASSERT_EQ(g.bestGenes.size(), 1u);
    EXPECT_EQ(g.bestGenes.front().nodeCount, translated.nodeCount);
    // bestGenes refers to the experiment's own expression of the best individual, not a copy.
    EXPECT_EQ(&g.bestGenes.front(), &e.expressions[static_cast<std::size_t>(g.bestIndex)]);
  };
  ASSERT_EQ(RunGenerationPass(e, 0), PassOutcome::Reproduced);
  EXPECT_EQ(calls, 1);
}

TEST(GenerationPass, TheAnswerNStopsAtTheReport) {
  PreparedPass pass(test_support::kWinningExpression, "N\n");
  EXPECT_EQ(RunGenerationPass(*pass.experiment, 0), PassOutcome::Stopped);
  const std::string report = pass.results->str();
  // The report is complete: the last level, eleven empty levels, three empty lines.
  const std::string end = "13a1\n" + std::string(11 + 3, '\n');
  ASSERT_GE(report.size(), end.size());
  EXPECT_EQ(report.substr(report.size() - end.size()), end);
  // Stopping at the report leaves generation 0's history unwritten.
  EXPECT_EQ(pass.experiment->history.generationBestFitness[0], 0.0);
}

// A failed allocation ends the pass apart from the answer "n".
TEST(GenerationPass, AFailedAllocationIsOutOfMemory) {
  for (const HeapArray failing : {HeapArray::NumMinTerminaisCrom, HeapArray::NumMinTerminaisGene,
                                  HeapArray::CasosFitness, HeapArray::Respostas}) {
    SCOPED_TRACE(std::string(HeapArrayName(failing)));
    PreparedPass pass(test_support::kWinningExpression, "y\n");
    // Only the chosen array fails; the others come from MallocAllocator.
    pass.experiment->allocate = [failing](HeapArray array, std::size_t bytes) -> void* {
      return array == failing ? nullptr : MallocAllocator(array, bytes);
    };
    EXPECT_EQ(RunGenerationPass(*pass.experiment, 0), PassOutcome::OutOfMemory);
    // The console holds the generation line and the message, with no line end after the message.
    EXPECT_EQ(pass.out.str(), "Generation N: 0\nError! No memory for " + std::string(HeapArrayName(failing)) + "!!");
  }
}

}  // namespace
}  // namespace gep
