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
// Uniform(0, 99, last) per draw, a linear search through the entries accepted
// so far, and the last draw passed on whether it was kept or not.
Sampling ReferenceSample(std::uint32_t state, std::size_t k) {
  Sampling result;
  SharedRandomSource random(state);
  int last = 0;
  while (result.chosen.size() < k) {
    last = random.Uniform(0, 99, last);
    if (std::find(result.chosen.begin(), result.chosen.end(), last) != result.chosen.end()) {
      ++result.discarded;
      continue;
    }
    result.chosen.push_back(last);
  }
  result.state = state;
  return result;
}

// Runs `samplings` successive samplings of K from one seed against the
// reference and returns the number of draws the reference discarded. The
// population of 100 is known when compiling for kFixedPopulation 100, not for 0.
template <std::size_t K, int kFixedPopulation>
int ExpectSamplingsMatchReference(std::uint32_t seed, int samplings) {
  std::uint32_t state = seed;
  SharedRandomSource random(state);
  int discarded = 0;
  for (int i = 0; i < samplings; ++i) {
    SCOPED_TRACE(testing::Message() << "fixed " << kFixedPopulation << ", K " << K << ", seed " << seed
                                    << ", sampling " << i);
    const Sampling expected = ReferenceSample(state, K);
    std::vector<std::int32_t> chosen(K);
    SampleDistinctIndividuals<kFixedPopulation>(random, chosen, kPopulationSize);
    EXPECT_EQ(std::vector<std::int32_t>(chosen.begin(), chosen.end()), expected.chosen);
    EXPECT_EQ(state, expected.state);
    discarded += expected.discarded;
  }
  return discarded;
}

TEST(SampleDistinctIndividuals, AgreesWithReferenceIncludingDiscardedDraws) {
  constexpr std::array<std::uint32_t, 4> kSeeds = {1u, 7u, 1700000000u, 0xDEADBEEFu};
  int discarded = 0;
  for (const std::uint32_t seed : kSeeds) {
    discarded += ExpectSamplingsMatchReference<1, kPopulationSize>(seed, 5);
    discarded += ExpectSamplingsMatchReference<10, kPopulationSize>(seed, 20);
    discarded += ExpectSamplingsMatchReference<50, kPopulationSize>(seed, 10);
    discarded += ExpectSamplingsMatchReference<100, kPopulationSize>(seed, 3);
    discarded += ExpectSamplingsMatchReference<10, 0>(seed, 20);
    discarded += ExpectSamplingsMatchReference<100, 0>(seed, 3);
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
