#include "genome/chromosome.hpp"
#include "base/rules.hpp"
#include "support/classic_sizes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace gep {
namespace {

TEST(Chromosome, CoversTheIndividualsFortySixEntries) {
  PopulationCodes codes{};
  for (int individual : {0, 1, 57, 99}) {
    const ConstChromosome chromosome = ChromosomeOf(std::as_const(codes), individual, kGeneLength);
    ASSERT_EQ(chromosome.size(), static_cast<std::size_t>(kGeneLength)) << "individual " << individual;
    for (int p = 0; p < kGeneLength; ++p) {
      ASSERT_EQ(&chromosome[static_cast<std::size_t>(p)], codes.data() + individual * kGeneLength + p)
          << "individual " << individual << ", position " << p;
    }
  }
}

TEST(Chromosome, OfAFixedExtentItIsTheSameView) {
  PopulationCodes codes{};
  for (int individual : {0, 1, 57, 99}) {
    const auto fixed = ChromosomeOf<kGeneLength>(codes, individual);
    static_assert(decltype(fixed)::extent == kGeneLength);
    const Chromosome any = ChromosomeOf(codes, individual, kGeneLength);
    EXPECT_EQ(fixed.data(), any.data()) << individual;
  }
}

TEST(Chromosome, WritesReachOnlyThatIndividual) {
  PopulationCodes codes{};
  const Chromosome chromosome = ChromosomeOf(codes, 42, kGeneLength);
  std::fill(chromosome.begin(), chromosome.end(), 7);
  for (int i = 0; i < kPopulationPositions; ++i) {
    const bool inside = i >= 42 * kGeneLength && i < 43 * kGeneLength;
    ASSERT_EQ(codes[static_cast<std::size_t>(i)], inside ? 7 : 0) << "entry " << i;
  }
}

}  // namespace
}  // namespace gep
