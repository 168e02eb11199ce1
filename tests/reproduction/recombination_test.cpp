/*
 * Tests one-point recombination. CrossOver is checked on traced chromosomes, once through a span
 * with a compile-time extent and once through a Chromosome whose length is known only at run time.
 * OnePointRecombination is then compared, in result and in draws, with ReferenceRecombination
 * through OperatorMatchesModel for each compiled length setting. The model pairs the chosen
 * individuals in drawing order, draws one point per pair and builds every child from old codes
 * into a scratch population. A last test shows that identical parents leave the codes alone while
 * the state still moves.
 */
#include "reproduction/recombination.hpp"
#include "base/rules.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/classic_sizes.hpp"
#include "support/experiment_fixture.hpp"

namespace gep {
namespace {

using test_support::ForEachCompiledLengths;
using test_support::OperatorMatchesModel;
using test_support::RandomLayoutPopulation;
using test_support::ReferenceDraws;

// Of the extent the classic pass compiles and of a length known only when running.
TEST(CrossOver, ExchangesFromThePointToTheEnd) {
  for (const bool fixedExtent : {true, false})
    for (const int c : {1, 15, 45}) {
      // The 100 and 200 offsets make each output code name its parent and its position: 215 is b's
      // old position 15.
      std::array<Code, kGeneLength> a{};
      std::array<Code, kGeneLength> b{};
      for (int k = 0; k < kGeneLength; ++k) {
        a[k] = 100 + k;
        b[k] = 200 + k;
      }
      // c = 1 exchanges every position but the root, c = 15 exchanges from the first tail position
      // on, and c = 45 exchanges only the last code.
      if (fixedExtent) CrossOver(std::span(a), std::span(b), c);
      else CrossOver(Chromosome(a), Chromosome(b), c);
      for (int k = 0; k < kGeneLength; ++k) {
        // Position c itself is exchanged.
        EXPECT_EQ(a[k], (k < c ? 100 : 200) + k) << "fixed " << fixedExtent << " c " << c << " position " << k;
        EXPECT_EQ(b[k], (k < c ? 200 : 100) + k) << "fixed " << fixedExtent << " c " << c << " position " << k;
      }
    }
}

// Keeps what the model drew, so the test can find the unpaired individuals and the kinds of points
// seen.
struct Model {
  std::vector<int> chosen;
  std::vector<int> points;
};

// 50 distinct individuals, pairs in drawing order, one point per pair; both
// children built from their parents' old codes into a scratch population.
Model ReferenceRecombination(ReferenceDraws& draws, PopulationCodes& codes) {
  Model model;
  // Children go to scratch, not to codes, so every pair reads only old codes.
  std::array<std::uint16_t, kPopulationPositions> scratch{};
  model.chosen = draws.SampleDistinct(kRecombinationCount);
  std::array<bool, kPopulationSize> isChosen{};
  // chosen[0] is paired with chosen[1], chosen[2] with chosen[3], and so on. Fifty chosen
  // individuals make 25 pairs, one point each.
  for (int j = 0; j < kRecombinationCount / 2; ++j) {
    const int a = model.chosen[2 * j];
    const int b = model.chosen[2 * j + 1];
    isChosen[a] = isChosen[b] = true;
    // Because the point is never 0, the root always stays with its own parent. c = 15 swaps
    // positions 15 to 45.
    const int c = draws.Uniform(1, 45);
    model.points.push_back(c);
    for (int k = 0; k < kGeneLength; ++k) {
      const Code oldA = codes[a * kGeneLength + k];
      const Code oldB = codes[b * kGeneLength + k];
      scratch[a * kGeneLength + k] = static_cast<std::uint16_t>(k < c ? oldA : oldB);
      scratch[b * kGeneLength + k] = static_cast<std::uint16_t>(k < c ? oldB : oldA);
    }
  }
  // Without this copy, the unpaired individuals would come back as the zeros of scratch.
  for (int i = 0; i < kPopulationSize; ++i)
    if (!isChosen[i])
      for (int k = 0; k < kGeneLength; ++k)
        scratch[i * kGeneLength + k] = static_cast<std::uint16_t>(codes[i * kGeneLength + k]);
  for (int n = 0; n < kPopulationPositions; ++n) codes[n] = scratch[n];
  return model;
}

TEST(OnePointRecombination, MatchesTheModelInResultAndDraws) {
  ForEachCompiledLengths([&]<FixedLengths kFixed>() {
    bool sawHeadPoint = false;
    bool sawTailPoint = false;
    for (std::uint32_t seed = 1; seed <= 100; ++seed) {
      // Each individual distinct from every other, so each exchange shows.
      PopulationCodes before = RandomLayoutPopulation(seed * 65537u);
      PopulationCodes actual;
      Model model;
      const auto reference = [&](ReferenceDraws& draws, PopulationCodes& codes) {
        model = ReferenceRecombination(draws, codes);
      };
      ASSERT_TRUE(OperatorMatchesModel(seed, before, OnePointRecombination<kFixed>, reference, actual));
      ASSERT_EQ(model.points.size(), 25u);
      for (const int c : model.points) {
        // A point equal to kHeadLength sets neither flag.
        sawHeadPoint = sawHeadPoint || c < kHeadLength;
        sawTailPoint = sawTailPoint || c > kHeadLength;
      }
      // The 50 individuals outside the pairs are untouched.
      std::array<bool, kPopulationSize> isChosen{};
      for (const int i : model.chosen) isChosen[i] = true;
      for (int i = 0; i < kPopulationSize; ++i) {
        if (isChosen[i]) continue;
        for (int k = 0; k < kGeneLength; ++k) ASSERT_EQ(actual[i * kGeneLength + k], before[i * kGeneLength + k]) << i;
      }
    }
    EXPECT_TRUE(sawHeadPoint);
    EXPECT_TRUE(sawTailPoint);
  });
}

TEST(OnePointRecombination, IdenticalParentsLeaveThePopulationAsItWas) {
  PopulationCodes codes{};
  const PopulationCodes one = RandomLayoutPopulation(9);
  for (int i = 0; i < kPopulationSize; ++i)
    for (int k = 0; k < kGeneLength; ++k) codes[i * kGeneLength + k] = one[k];
  const PopulationCodes before = codes;
  std::uint32_t state = 4;
  SharedRandomSource random(state);
  OnePointRecombination<kClassicLengths>(random, codes, Shape{});
  EXPECT_EQ(codes, before);
  // The codes are equal, but the state must still move, so the draws happen even when an exchange
  // changes nothing.
  EXPECT_NE(state, 4u);
}

}  // namespace
}  // namespace gep
