#include "reproduction/two_point_recombination.hpp"

#include <algorithm>

#include "genome/chromosome.hpp"
#include "random/sample_distinct.hpp"

namespace gep {

namespace {

// One plain function for every compiled set of lengths (the classic draws
// nothing here): as a template, the compiler stopped inlining its draws.
void ExchangeBetweenTwoPoints(SharedRandomSource& random, std::span<Code> codes, const Shape& shape) {
  if (shape.twoPointRecombinations == 0) return;
  const int chromosome = ChromosomeLength(shape);
  const DrawRange points = CrossoverPoints(shape.head, shape.genes);
  // No individual is in two pairs, so exchanging in place reads only old codes.
  ChosenIndividuals sample;
  const auto chosen = std::span(sample).first(static_cast<std::size_t>(shape.twoPointRecombinations));
  SampleDistinctIndividuals<0>(random, chosen, shape.population);
  int c = 0;
  for (std::size_t pair = 0; pair < chosen.size() / 2; ++pair) {
    const int first = c = random.Uniform(points, c);
    const int second = c = random.Uniform(points, c);
    const auto a = ChromosomeOf(codes, chosen[2 * pair], chromosome);
    const auto b = ChromosomeOf(codes, chosen[2 * pair + 1], chromosome);
    std::swap_ranges(a.begin() + std::min(first, second), a.begin() + std::max(first, second),
                     b.begin() + std::min(first, second));
  }
}

}  // namespace

void TwoPointRecombination(SharedRandomSource& random, std::span<Code> codes, const Shape& shape) {
  ExchangeBetweenTwoPoints(random, codes, shape);
}

}  // namespace gep
