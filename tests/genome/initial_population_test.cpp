#include "genome/initial_population.hpp"
#include "base/rules.hpp"
#include "support/classic_sizes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace gep {
namespace {

constexpr std::string_view kExpectedAlphabet = "AAAOOONNNIIIXXXDDDRRRMMMcuau1u3";

struct Population {
  PopulationCodes codes{};
  std::uint32_t state = 0;  // generator state afterwards
};

// Every root first, then positions 1..14 of every individual, then every tail,
// each sweep running from individual 0 to 99.
Population ReferenceSweeps(std::uint32_t state) {
  Population result;
  SharedRandomSource random(state);
  int previous = 0;
  for (int k = 0; k < 100; ++k) {
    previous = random.Uniform(1, 24, previous);
    result.codes[static_cast<std::size_t>(k * 46)] = previous;
  }
  for (int k = 0; k < 100; ++k) {
    for (int p = 1; p <= 14; ++p) {
      previous = random.Uniform(1, 31, previous);
      result.codes[static_cast<std::size_t>(k * 46 + p)] = previous;
    }
  }
  previous = 0;
  for (int k = 0; k < 100; ++k) {
    for (int p = 15; p <= 45; ++p) {
      previous = random.Uniform(25, 31, previous);
      result.codes[static_cast<std::size_t>(k * 46 + p)] = previous;
    }
  }
  result.state = state;
  return result;
}

// The order the sweeps rule out: each chromosome drawn whole before the next.
PopulationCodes ChromosomeByChromosome(std::uint32_t state) {
  PopulationCodes codes{};
  SharedRandomSource random(state);
  for (int k = 0; k < 100; ++k) {
    codes[static_cast<std::size_t>(k * 46)] = random.Uniform(1, 24, 0);
    for (int p = 1; p <= 14; ++p) codes[static_cast<std::size_t>(k * 46 + p)] = random.Uniform(1, 31, 0);
    for (int p = 15; p <= 45; ++p) codes[static_cast<std::size_t>(k * 46 + p)] = random.Uniform(25, 31, 0);
  }
  return codes;
}

void ExpectSymbolsMatchCodes(const PopulationCodes& codes, const PopulationSymbols& symbols) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    ASSERT_GE(codes[i], 1) << "entry " << i;
    ASSERT_LE(codes[i], 31) << "entry " << i;
    ASSERT_EQ(symbols[i], kExpectedAlphabet[static_cast<std::size_t>(codes[i] - 1)]) << "entry " << i;
  }
}

class InitialPopulation : public testing::Test {
 protected:
  PopulationCodes codes_{};
  PopulationSymbols symbols_{};
};

TEST_F(InitialPopulation, DrawsRootsThenHeadsThenTails) {
  for (const std::uint32_t seed : {1u, 77u, 1700000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    codes_.fill(-1);
    symbols_.fill('?');
    std::uint32_t state = seed;
    SharedRandomSource random(state);
    DrawRandomPopulation(random, codes_, symbols_, Shape{});

    const Population expected = ReferenceSweeps(seed);
    EXPECT_EQ(codes_, expected.codes);
    EXPECT_EQ(state, expected.state);
    ExpectSymbolsMatchCodes(codes_, symbols_);

    // Individual 0's tail is drawn after individual 99's head, so drawing
    // chromosome by chromosome gives another population from the same seed.
    const PopulationCodes whole = ChromosomeByChromosome(seed);
    EXPECT_EQ(codes_[0], whole[0]);  // the very first draw is common to both orders
    EXPECT_FALSE(std::equal(codes_.begin() + 15, codes_.begin() + 46, whole.begin() + 15));
  }
}

TEST_F(InitialPopulation, RootsAreFunctionsTailsTerminalsAndCodesKeptAsDrawn) {
  std::uint32_t state = 4242u;
  SharedRandomSource random(state);
  std::array<bool, 32> tailCodes{};
  bool headHasFunction = false;
  bool headHasTerminal = false;
  for (int call = 0; call < 5; ++call) {
    DrawRandomPopulation(random, codes_, symbols_, Shape{});
    ExpectSymbolsMatchCodes(codes_, symbols_);
    for (int k = 0; k < kPopulationSize; ++k) {
      const auto at = [&](int p) { return codes_[static_cast<std::size_t>(k * kGeneLength + p)]; };
      ASSERT_GE(at(0), 1);
      ASSERT_LE(at(0), 24);
      for (int p = 1; p < 15; ++p) (at(p) <= 24 ? headHasFunction : headHasTerminal) = true;
      for (int p = 15; p < 46; ++p) {
        ASSERT_GE(at(p), 25) << "individual " << k << ", position " << p;
        ASSERT_LE(at(p), 31) << "individual " << k << ", position " << p;
        tailCodes[static_cast<std::size_t>(at(p))] = true;
      }
    }
  }
  EXPECT_TRUE(headHasFunction);
  EXPECT_TRUE(headHasTerminal);
  // u is stored under all three of its codes, not only the lowest.
  for (int code = 25; code <= 31; ++code) EXPECT_TRUE(tailCodes[static_cast<std::size_t>(code)]) << code;
}

}  // namespace
}  // namespace gep
