#include "random/sample_distinct.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

namespace gep {

namespace {

struct Sampling {
  std::vector<std::int32_t> chosen;
  int discarded = 0;
  std::uint32_t state = 0;  // generator state afterwards
};

// The sampling written out plainly on a copy of the generator state: one
// Uniform(0, population - 1, last) per draw, a linear search through the
// entries accepted so far, and the last draw passed on whether it was kept or not.
Sampling ReferenceSample(std::uint32_t state, std::size_t k, int population) {
  Sampling result;
  SharedRandomSource random(state);
  int last = 0;
  while (result.chosen.size() < k) {
    last = random.Uniform(0, population - 1, last);
    if (std::find(result.chosen.begin(), result.chosen.end(), last) != result.chosen.end()) {
      ++result.discarded;
      continue;
    }
    result.chosen.push_back(last);
  }
  result.state = state;
  return result;
}

// Runs `samplings` successive samplings of k from one seed against the
// reference and returns the number of draws the reference discarded. The
// population is known when compiling for a kFixedPopulation other than 0.
template <int kFixedPopulation>
int ExpectSamplingsMatchReference(std::uint32_t seed, std::size_t k, int population, int samplings) {
  std::uint32_t state = seed;
  SharedRandomSource random(state);
  int discarded = 0;
  for (int i = 0; i < samplings; ++i) {
    SCOPED_TRACE(testing::Message() << "fixed " << kFixedPopulation << ", population " << population << ", k " << k
                                    << ", seed " << seed << ", sampling " << i);
    const Sampling expected = ReferenceSample(state, k, population);
    std::vector<std::int32_t> chosen(k);
    SampleDistinctIndividuals<kFixedPopulation>(random, chosen, population);
    EXPECT_EQ(chosen, expected.chosen);
    EXPECT_EQ(state, expected.state);
    discarded += expected.discarded;
  }
  return discarded;
}

// Populations whose draws take every raw value (100, 1000) and one whose
// draws reject most (200, modulo 1000); sample sizes on both sides of the
// smallest one drawn in blocks, and whole populations.
TEST(SampleDistinctIndividuals, AgreesWithReferenceIncludingDiscardedDraws) {
  constexpr std::array<std::uint32_t, 4> kSeeds = {1u, 7u, 1700000000u, 0xDEADBEEFu};
  struct Case {
    std::size_t k;
    int population, samplings;
  };
  constexpr Case kCases[] = {{1, 100, 5},   {10, 100, 20}, {23, 100, 10}, {24, 100, 10},  {25, 100, 10},
                             {50, 100, 10}, {100, 100, 3}, {24, 1000, 3}, {500, 1000, 2}, {1000, 1000, 1},
                             {30, 200, 5},  {200, 200, 1}, {5, 10, 5},    {10, 10, 3}};
  int discarded = 0;
  for (const std::uint32_t seed : kSeeds) {
    for (const Case& c : kCases) {
      if (c.population == kPopulationSize)
        discarded += ExpectSamplingsMatchReference<kPopulationSize>(seed, c.k, c.population, c.samplings);
      discarded += ExpectSamplingsMatchReference<0>(seed, c.k, c.population, c.samplings);
    }
  }
  // Otherwise the comparison above never saw a repeated draw.
  EXPECT_GT(discarded, 0);
}

TEST(SampleDistinctIndividuals, HundredIsAPermutationInOrderOfAcceptance) {
  for (const std::uint32_t seed : {1u, 2u, 3u, 4242u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::uint32_t state = seed;
    SharedRandomSource random(state);
    std::vector<std::int32_t> chosen(100);
    SampleDistinctIndividuals<kPopulationSize>(random, chosen, kPopulationSize);

    std::vector<std::int32_t> sorted = chosen;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::int32_t> identity(100);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(sorted, identity);
    EXPECT_FALSE(std::is_sorted(chosen.begin(), chosen.end()));

    // The first draw of a sampling is always kept.
    std::uint32_t copy = seed;
    SharedRandomSource first(copy);
    EXPECT_EQ(chosen[0], first.Uniform(0, 99, 0));
  }
}

}  // namespace
}  // namespace gep
