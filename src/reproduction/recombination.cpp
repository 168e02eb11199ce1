#include "base/rules.hpp"
#include "reproduction/recombination.hpp"

#include <algorithm>

#include "random/sample_distinct.hpp"

namespace gep {

void CrossOver(Chromosome a, Chromosome b, int c) {
  // The classic length as a constant lets the exchange be unrolled.
  if (a.size() == kGeneLength)
    std::swap_ranges(a.begin() + c, a.begin() + kGeneLength, b.begin() + c);
  else
    std::swap_ranges(a.begin() + c, a.end(), b.begin() + c);
}

void OnePointRecombination(SharedRandomSource& random, std::span<std::int32_t> codes, const Shape& shape) {
  const int gene = GeneLength(shape.head);
  // No individual is in two pairs, so exchanging in place reads only old codes.
  ChosenIndividuals sample;
  const auto chosen = std::span(sample).first(static_cast<std::size_t>(shape.recombinations));
  SampleDistinctIndividuals(random, chosen, shape.population);
  int c = 0;
  for (std::size_t pair = 0; pair < chosen.size() / 2; ++pair) {
    // Each child keeps at least its own root and takes at least the other's last position.
    c = random.Uniform(1, gene - 1, c);
    CrossOver(ChromosomeOf(codes, chosen[2 * pair], gene), ChromosomeOf(codes, chosen[2 * pair + 1], gene), c);
  }
}

}  // namespace gep
