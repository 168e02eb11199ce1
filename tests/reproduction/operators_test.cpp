// The table of operators against the operators themselves: the order of its
// rows is the order of a generation's draws, and each row's function reads
// the count its settings row names.
#include "reproduction/operators.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/operator_settings.hpp"
#include "genome/initial_population.hpp"

namespace gep {
namespace {

// Three genes of head 5, every operator at work.
Shape Busy(int population) {
  Shape shape;
  shape.population = population;
  shape.head = 5;
  shape.genes = 3;
  shape.rootTranspositions = shape.isTranspositions = shape.geneTranspositions = 4;
  shape.mutations = 30;
  shape.recombinations = shape.twoPointRecombinations = shape.geneRecombinations = 4;
  return shape;
}

std::vector<Code> Population(const Shape& shape, std::uint32_t seed) {
  std::vector<Code> codes(static_cast<std::size_t>(PopulationPositions(shape)));
  std::vector<char> symbols(codes.size());
  SharedRandomSource random(seed);
  DrawRandomPopulation(random, codes, symbols, shape);
  return codes;
}

template <FixedLengths kFixed>
void ExpectTheGenerationsOrder(const Shape& shape) {
  for (const std::uint32_t seed : {7u, 4242u, 31337u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::vector<Code> walked = Population(shape, seed), called = walked;
    std::uint32_t walkedState = seed + 1, calledState = seed + 1;
    SharedRandomSource walking(walkedState), calling(calledState);
    ApplyOperators<kFixed>(walking, walked, shape);
    RootTransposition<kFixed>(calling, called, shape);
    IsTransposition<kFixed>(calling, called, shape);
    GeneTransposition(calling, called, shape);
    PointMutation<kFixed>(calling, called, shape);
    OnePointRecombination<kFixed>(calling, called, shape);
    TwoPointRecombination(calling, called, shape);
    GeneRecombination(calling, called, shape);
    EXPECT_EQ(walked, called);
    EXPECT_EQ(walkedState, calledState);
  }
}

TEST(Operators, TheTableAppliesThemInTheGenerationsOrder) {
  ExpectTheGenerationsOrder<kAnyLengths>(Busy(10));
  ExpectTheGenerationsOrder<kClassicPopulation>(Busy(kPopulationSize));
}

// With every count 0 no row draws; with one row's count given, that row
// alone draws, and changes the population.
TEST(Operators, EachRowReadsTheCountItsSettingsName) {
  Shape idle = Busy(10);
  for (const OperatorSettings& settings : kOperatorSettings) idle.*settings.count->count = 0;
  const std::vector<Code> before = Population(idle, 99);
  for (std::size_t i = 0; i < kOperators<kAnyLengths>.size(); ++i) {
    SCOPED_TRACE(std::string(kOperatorSettings[i].name));
    Shape shape = idle;
    int Shape::*const count = kOperatorSettings[i].count->count;
    shape.*count = Busy(10).*count;
    for (std::size_t j = 0; j < kOperators<kAnyLengths>.size(); ++j) {
      for (const bool given : {false, true}) {
        std::vector<Code> codes = before;
        std::uint32_t state = 5;
        SharedRandomSource random(state);
        kOperators<kAnyLengths>[j].apply(random, codes, given ? shape : idle);
        const bool acts = given && j == i;
        EXPECT_EQ(state != 5, acts) << "row " << kOperators<kAnyLengths>[j].name;
        EXPECT_EQ(codes != before, acts) << "row " << kOperators<kAnyLengths>[j].name;
      }
    }
  }
}

}  // namespace
}  // namespace gep
