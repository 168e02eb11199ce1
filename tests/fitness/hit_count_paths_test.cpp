// The processor-specific hit count against the portable one.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "fitness/scoring.hpp"
#include "support/classic_sizes.hpp"
#include "support/kernel_paths.hpp"

namespace gep {
namespace {

TEST(HitCountPaths, EveryPathScoresAsCaseByCase) {
  std::mt19937_64 random(5);
  const TruthTable expected{random(), random()};
  for (int population = 0; population < 20; ++population) {
    ValidityMarks marks;
    ResponseTables responses;
    for (int i = 0; i < kPopulationSize; ++i) {
      marks[i] = random() % 4 == 0 ? kRejectedMark : kValidMark;
      // From no case right to every case right, so that every fitness band occurs.
      TruthTable r = expected;
      for (int flips = static_cast<int>(random() % 140); flips > 0; --flips) {
        TruthTable bit;
        bit.Set(static_cast<int>(random() % kCaseCount));
        r = r ^ bit;
      }
      responses[i] = random() % 10 == 0 ? ~expected : r;
    }
    for (const auto& [path, kernels] : test_support::KernelSets()) {
      Scores scores;
      ScoreGeneration(marks, responses, expected, scores, kHitThreshold, kernels);
      int bestFitness = 0, bestIndex = 0;
      for (int i = 0; i < kPopulationSize; ++i) {
        int hits = 0;
        for (int c = 0; c < kCaseCount; ++c) hits += marks[i] == kValidMark && responses[i].Bit(c) == expected.Bit(c);
        const int fitness = FitnessFromHits(hits, kHitThreshold);
        ASSERT_EQ(scores.fitness[i], fitness) << "individual " << i << ", " << path;
        ASSERT_EQ(scores.validResponses[i], marks[i] == kValidMark ? responses[i] : TruthTable{});
        if (fitness >= bestFitness) bestFitness = fitness, bestIndex = i;
      }
      EXPECT_EQ(scores.bestFitness, bestFitness);
      EXPECT_EQ(scores.bestIndex, bestIndex);
    }
  }
}

}  // namespace
}  // namespace gep
