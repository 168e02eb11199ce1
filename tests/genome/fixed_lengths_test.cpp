#include "genome/fixed_lengths.hpp"

#include <gtest/gtest.h>

namespace gep {
namespace {

// A variant keeps the compiled lengths of the classic numbers it has, and only those.
TEST(FixedLengths, AShapeIsCompiledForTheClassicNumbersItHas) {
  struct Case {
    int population, head, mutations;
    FixedLengths expected;
  };
  for (const Case c :
       {Case{kPopulationSize, kHeadLength, kMutationCount, kClassicLengths},
        Case{kPopulationSize, kHeadLength, 7, kClassicLengths},
        Case{kPopulationSize, 21, kMutationCount, kClassicPopulation},
        Case{200, kHeadLength, kMutationCount, kClassicHead}, Case{99, 16, kMutationCount, kAnyLengths}}) {
    Shape shape;
    shape.population = c.population;
    shape.head = c.head;
    shape.mutations = c.mutations;
    const FixedLengths chosen = CompiledLengthsFor(shape);
    EXPECT_EQ(chosen, c.expected) << c.population << " " << c.head;
    EXPECT_TRUE(Fits(chosen, shape));
  }
  Shape variant;
  variant.population = 200;
  EXPECT_FALSE(Fits(kClassicLengths, variant));
  EXPECT_FALSE(Fits(kClassicPopulation, variant));
  EXPECT_TRUE(Fits(kAnyLengths, variant));
}

}  // namespace
}  // namespace gep
