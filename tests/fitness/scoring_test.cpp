#include "fitness/scoring.hpp"
#include "fitness/fitness_cases.hpp"
#include "support/classic_sizes.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace gep {
namespace {

const TruthTable kExpectedColumn = ColumnsOf(MakeFitnessCaseTable(kClassicRule))[kExpected];

// A response that matches the expected outputs in exactly `hits` cases.
TruthTable WithHits(int hits) {
  TruthTable response = kExpectedColumn;
  for (int k = hits; k < kCaseCount; ++k) {
    TruthTable bit;
    bit.Set(k);
    response = response ^ bit;
  }
  return response;
}

class Scoring : public testing::Test {
 protected:
  Scoring() {
    marks.fill(kValidMark);
    responses.fill(WithHits(0));
    // Left over from an earlier generation: none of it may survive.
    scores.fitness.assign(kPopulationSize, 55.0);
    scores.validResponses.assign(kPopulationSize, ~TruthTable{});
    scores.bestFitness = 128;
    scores.bestIndex = 50;
  }
  void Score() { ScoreGeneration(marks, responses, kExpectedColumn, scores, kHitThreshold); }

  ValidityMarks marks;
  ResponseTables responses;
  Scores scores;
};

class FitnessFromHitCount : public Scoring, public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(FitnessFromHitCount, FollowsTheThresholds) {
  const auto [hits, fitness] = GetParam();
  ASSERT_EQ(CountOnes(~(WithHits(hits) ^ kExpectedColumn)), hits);
  responses[5] = WithHits(hits);
  Score();
  EXPECT_EQ(scores.fitness[5], fitness);
  EXPECT_EQ(scores.validResponses[5], WithHits(hits));
  EXPECT_EQ(scores.bestFitness, fitness);
  EXPECT_EQ(scores.bestIndex, fitness > 0 ? 5 : kPopulationSize - 1);
}

INSTANTIATE_TEST_SUITE_P(Hits, FitnessFromHitCount,
                         testing::Values(std::pair{0, 0}, std::pair{1, 1}, std::pair{96, 1}, std::pair{97, 97},
                                         std::pair{128, 128}));

// The select-free rule against the rule as written, on every hit count and
// thresholds at both ends.
TEST(FitnessFromHits, ScoresNoneOneOrTheHitsAboveTheThreshold) {
  for (const int threshold : {0, 1, 63, 96, 127, 128})
    for (int hits = 0; hits <= kCaseCount; ++hits) {
      int plain = 0;
      if (hits > threshold) plain = hits;
      else if (hits > 0) plain = 1;
      EXPECT_EQ(FitnessFromHits(hits, threshold), plain) << hits << " hits, threshold " << threshold;
    }
}

TEST_F(Scoring, RejectedRowsScoreZeroWhateverTheirResponses) {
  responses.fill(WithHits(128));
  for (int i = 1; i < kPopulationSize; i += 2) marks[static_cast<std::size_t>(i)] = kRejectedMark;
  Score();
  for (int i = 0; i < kPopulationSize; ++i) {
    const bool valid = i % 2 == 0;
    EXPECT_EQ(scores.fitness[static_cast<std::size_t>(i)], valid ? 128.0 : 0.0) << i;
    EXPECT_EQ(scores.validResponses[static_cast<std::size_t>(i)], valid ? WithHits(128) : TruthTable{}) << i;
  }
  EXPECT_EQ(scores.bestIndex, 98);
  EXPECT_EQ(scores.bestFitness, 128);
}

TEST_F(Scoring, TiesGoToTheLaterIndividual) {
  responses[10] = WithHits(100);
  responses[40] = WithHits(99);
  responses[70] = WithHits(100);
  responses[90] = WithHits(50);
  Score();
  EXPECT_EQ(scores.bestFitness, 100);
  EXPECT_EQ(scores.bestIndex, 70);
  EXPECT_EQ(scores.fitness[90], 1.0);
}

TEST_F(Scoring, AllZeroGenerationEndsOnTheLastIndividual) {
  marks[3] = kRejectedMark;
  Score();
  for (double f : scores.fitness) EXPECT_EQ(f, 0.0);
  EXPECT_EQ(scores.bestFitness, 0);
  EXPECT_EQ(scores.bestIndex, 99);
}

TEST_F(Scoring, OnlyIndividualZeroPositive) {
  responses[0] = WithHits(1);
  Score();
  EXPECT_EQ(scores.fitness[0], 1.0);
  EXPECT_EQ(scores.bestFitness, 1);
  EXPECT_EQ(scores.bestIndex, 0);
}

// The portable count stands in where the processor has no population count.
TEST(CountOnes, CountsEveryBitPattern) {
  std::uint64_t x = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 1000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    ASSERT_EQ(CountOnes(x), std::popcount(x)) << std::hex << x;
  }
  for (const std::uint64_t edge : {std::uint64_t{0}, ~std::uint64_t{0}, std::uint64_t{1} << 63})
    EXPECT_EQ(CountOnes(edge), std::popcount(edge));
}

}  // namespace
}  // namespace gep
