/*
 * Tests roulette-wheel selection and elitism against hand-worked numbers and an independent model
 * of the wheel. ComputeGenerationTotals gives the mean and relative fitness, BuildRouletteSlots
 * turns them into cumulative integer slots, and RouletteSelect draws one parent per individual
 * from the shared generator and copies its chromosome. Each selection test compares both the
 * resulting population and the generator's final state with ReferenceSelect, which rebuilds the
 * wheel from its definition. The elitism test records a generation's best text with
 * RecordGenerationBest and checks that RestoreElite writes it back into individual 0 for the next
 * generation.
 */
#include "reproduction/selection.hpp"
#include "base/rules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <array>
#include <string>

#include "reproduction/screening.hpp"
#include "support/classic_sizes.hpp"
#include "support/experiment_fixture.hpp"
#include "support/inspection.hpp"

namespace gep {
namespace {

using test_support::ForEachCompiledLengths;
using test_support::ParentOfDraw;

using test_support::RandomLayoutPopulation;
using test_support::ReferenceDraws;

using RouletteSlots = std::array<std::int32_t, kPopulationSize>;

FitnessTable Uniformly(double value) {
  FitnessTable fitness{};
  fitness.fill(value);
  return fitness;
}

// The values each individual owns on the wheel.
std::array<int, kPopulationSize> Shares(std::span<const std::int32_t> slots) {
  std::array<int, kPopulationSize> shares{};
  // Slots are cumulative, so an individual's share is its slot minus the slot before it, with slot
  // 0 counted from 0; slots {10, 20, 30} give shares {10, 10, 10}.
  for (int i = 0; i < kPopulationSize; ++i) shares[i] = slots[i] - (i == 0 ? 0 : slots[i - 1]);
  return shares;
}

TEST(GenerationTotals, MeanIsAHundredthOfTheTotal) {
  FitnessTable fitness{};
  fitness[3] = 128;
  fitness[50] = 1;
  fitness[99] = 97;
  // Total 128 + 1 + 97 = 226, so the mean is 2.26, and the relative values sum to total / mean =
  // 100 up to rounding.
  const GenerationTotals totals = ComputeGenerationTotals(fitness);
  EXPECT_DOUBLE_EQ(totals.meanFitness, 2.26);
  EXPECT_DOUBLE_EQ(totals.relativeFitness[3], 128 / 2.26);
  EXPECT_DOUBLE_EQ(totals.relativeFitness[0], 0.0);
  EXPECT_NEAR(totals.relativeFitnessSum, 100.0, 1e-9);

  // An all-zero table has mean 0, which the screening rejects while it accepts a mean of 0.01.
  EXPECT_EQ(ComputeGenerationTotals(FitnessTable{}).meanFitness, 0.0);
  EXPECT_FALSE(ScreenInitialGeneration(0.0));
  EXPECT_TRUE(ScreenInitialGeneration(0.01));
}

TEST(RouletteSlots, EqualFitnessGivesTenValuesEach) {
  const FitnessTable fitness = Uniformly(1);
  // Each relative fitness is 1 and they sum to 100, so each individual adds 10 values and the last
  // slot reaches 1000.
  const auto slots = BuildRouletteSlots(fitness, ComputeGenerationTotals(fitness), kRouletteScale);
  for (const int share : Shares(slots)) EXPECT_EQ(share, 10);
  EXPECT_EQ(slots[kPopulationSize - 1], 1000);
}

TEST(RouletteSlots, TruncationLeavesTheLastSlotBelowAThousand) {
  // Total 227: a share of 4.405 per fitness-1 individual, 563.88 for the one of 128.
  FitnessTable fitness = Uniformly(1);
  fitness[37] = 128;
  const auto slots = BuildRouletteSlots(fitness, ComputeGenerationTotals(fitness), kRouletteScale);
  const auto shares = Shares(slots);
  for (int i = 0; i < kPopulationSize; ++i) EXPECT_EQ(shares[i], i == 37 ? 563 : 4) << i;
  // 99 shares of 4 plus one of 563 give 396 + 563 = 959; the truncated fractions are simply lost
  // from the wheel.
  EXPECT_EQ(slots[kPopulationSize - 1], 959);
}

// A share just below 1 truncates to 0, but added to a slot of 900 the sum
// rounds to 901.0 first: the wheel truncates the rounded sum.
TEST(RouletteSlots, EachSlotTruncatesTheRoundedSumOfTheSlotBefore) {
  // With mean and relative sum both 1 and a scale of 1, each share equals the raw fitness, so the
  // slots trace 900, 901, 901 (901.5 truncated), 902, 904 (904.75 truncated), 904.
  GenerationTotals totals;
  totals.meanFitness = 1.0;
  totals.relativeFitnessSum = 1.0;
  const double belowOne = std::nextafter(1.0, 0.0);
  const std::vector<double> fitness = {900.0, belowOne, 0.5, belowOne, 2.75, 0.0};
  EXPECT_EQ(BuildRouletteSlots(fitness, totals, 1.0), (std::vector<std::int32_t>{900, 901, 901, 902, 904, 904}));
  // Near 0 the sum is exact and truncates as the share does.
  EXPECT_EQ(BuildRouletteSlots(std::vector<double>{0.0, belowOne, belowOne}, totals, 1.0),
            (std::vector<std::int32_t>{0, 0, 0}));
}

// Slots {0, 0, 7, 7, 12, ...}: draws 1 and 7 go to individual 2, draws 8 and 12 to individual 4;
// individuals 0, 1 and 3 have empty shares and are never chosen.
TEST(RouletteSlots, ADrawBelongsToTheFirstIndividualReachingIt) {
  RouletteSlots slots{};
  slots.fill(12);
  slots[0] = 0;
  slots[1] = 0;
  slots[2] = 7;
  slots[3] = 7;
  struct Case {
    int draw, parent;
  };
  for (const Case c : {Case{1, 2}, Case{7, 2}, Case{8, 4}, Case{12, 4}})
    EXPECT_EQ(ParentOfDraw(slots, c.draw), c.parent) << c.draw;
}

// The wheel and the draws as defined: slot i = trunc(slot i-1 + f_i * 1000 / D),
// 100 draws in [1, L], each mapped to the first slot reaching it.
PopulationCodes ReferenceSelect(ReferenceDraws& draws, const FitnessTable& fitness, const PopulationCodes& codes) {
  // The mean is a hundredth of the total, matching a population of 100.
  double total = 0.0;
  for (const double f : fitness) total += f;
  const double mean = total * 0.01;
  double relativeSum = 0.0;
  for (const double f : fitness) relativeSum += f / mean;
  RouletteSlots slots{};
  for (int i = 0; i < kPopulationSize; ++i)
    slots[i] = static_cast<std::int32_t>((i == 0 ? 0 : slots[i - 1]) + fitness[i] * 1000.0 / (relativeSum * mean));
  PopulationCodes parents{};
  for (int k = 0; k < kPopulationSize; ++k) {
    // The upper bound is the last slot, so the bound, and with it the modulus the draw is reduced
    // by, follows the truncated wheel.
    const int d = draws.Uniform(1, slots[kPopulationSize - 1]);
    const int parent = ParentOfDraw(slots, d);
    // Parents are copied from the unchanged input, so every draw reads the old population, not the
    // one being filled.
    for (int p = 0; p < kGeneLength; ++p) parents[k * kGeneLength + p] = codes[parent * kGeneLength + p];
  }
  return parents;
}

struct SelectCase {
  const char* name;
  FitnessTable fitness;
};

FitnessTable Mixed() {
  FitnessTable fitness{};
  // Multiples of 5 (0 included) get fitness 0, the other multiples of 7 get 112, the rest 1, and
  // individual 64 gets 128, giving empty, large and small shares on one wheel.
  for (int i = 0; i < kPopulationSize; ++i) fitness[i] = i % 5 == 0 ? 0 : i % 7 == 0 ? 112 : 1;
  fitness[64] = 128;
  return fitness;
}

TEST(RouletteSelect, MatchesTheModelInParentsAndDraws) {
  // L = 1000 draws at modulus 10000, anything below at modulus 1000.
  ForEachCompiledLengths([&]<FixedLengths kFixed>() {
    for (const SelectCase& c : {SelectCase{"all fitness 1", Uniformly(1)}, SelectCase{"mixed", Mixed()}}) {
      // The population is seeded seed + 1000, so it comes from a different stream than the draws
      // that select from it.
      for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        const PopulationCodes before = RandomLayoutPopulation(seed + 1000);
        PopulationCodes actual = before;
        std::uint32_t state = seed;
        SharedRandomSource random(state);
        ReferenceDraws model{seed};
        RouletteSelect<kFixed>(random, c.fitness, ComputeGenerationTotals(c.fitness), actual, Shape{});
        ASSERT_EQ(actual, ReferenceSelect(model, c.fitness, before)) << c.name << " seed " << seed;
        // Equal states mean the selection consumed exactly as many raw values as the model's
        // hundred draws.
        ASSERT_EQ(state, model.state) << c.name << " seed " << seed;
      }
    }
  });
}

// Mean 0.01 and relative sum 100 give individual 42 a share of 1 * 1000 / (100 * 0.01) = 1000:
// slots 0 up to 41, then 1000, so every draw lands on 42.
TEST(RouletteSelect, ASinglePositiveIndividualIsEveryParent) {
  FitnessTable fitness{};
  fitness[42] = 1;
  const PopulationCodes before = RandomLayoutPopulation(3);
  PopulationCodes codes = before;
  std::uint32_t state = 11;
  SharedRandomSource random(state);
  RouletteSelect<kClassicLengths>(random, fitness, ComputeGenerationTotals(fitness), codes, Shape{});
  for (int k = 0; k < kPopulationSize; ++k)
    for (int p = 0; p < kGeneLength; ++p) ASSERT_EQ(codes[k * kGeneLength + p], before[42 * kGeneLength + p]) << k;
  // Still a hundred draws on a wheel of 1000.
  ReferenceDraws model{11};
  // The model repeats the hundred draws so the state comparison holds even though each outcome is
  // fixed.
  for (int k = 0; k < kPopulationSize; ++k) model.Uniform(1, 1000);
  EXPECT_EQ(state, model.state);
}

TEST(Elitism, RecordThenRestoreGivesTheTextWithFirstOccurrenceCodes) {
  const std::string best = test_support::Chromosome46("MAuXcRDa1N3IOc", 'u');
  PopulationCodes codes = RandomLayoutPopulation(8);
  PopulationSymbols symbols{};
  CodesToSymbols(codes, symbols, FunctionTerminalSet);
  // Only individual 17's symbols are replaced; its codes stay random, so the recorded text must
  // come from the symbols.
  for (int p = 0; p < kGeneLength; ++p) symbols[17 * kGeneLength + p] = best[p];

  RunHistory history = NewRunHistory(Shape{});
  RecordGenerationBest(4, 121, 17, symbols, history, kGeneLength);
  EXPECT_EQ(history.generationBestFitness[4], 121.0);
  EXPECT_EQ(std::string(history.generationBestText.data() + 4 * kGeneLength, kGeneLength), best);
  // Generations other than the recorded one keep fitness 0 in a fresh history.
  for (int g = 0; g < kGenerations; ++g)
    if (g != 4) {
      EXPECT_EQ(history.generationBestFitness[g], 0.0) << g;
    }

  // Whatever the operators left in individual 0 is replaced.
  for (int p = 0; p < kGeneLength; ++p) {
    codes[p] = p < kHeadLength ? 3 : 30;
    symbols[p] = p < kHeadLength ? 'A' : 'u';
  }
  const PopulationCodes othersBefore = codes;
  // Restoring for generation 5 reads the best recorded for generation 4.
  RestoreElite(5, history, symbols, codes, Shape{});
  EXPECT_EQ(std::string(symbols.data(), kGeneLength), best);
  // The codes are rebuilt from the text, each symbol taking its first occurrence in the alphabet,
  // not the codes individual 17 had.
  const std::array<Code, kGeneLength> expectedCodes = {22, 1,  26, 13, 25, 19, 16, 27, 29, 7,  31, 10, 4,  25, 26, 26,
                                                       26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26,
                                                       26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26};
  for (int p = 0; p < kGeneLength; ++p) EXPECT_EQ(codes[p], expectedCodes[p]) << p;
  // Only individual 0's positions change; every later individual keeps its codes.
  for (int n = kGeneLength; n < kPopulationPositions; ++n) ASSERT_EQ(codes[n], othersBefore[n]) << n;
}

}  // namespace
}  // namespace gep
