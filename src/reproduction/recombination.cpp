#include "reproduction/recombination.hpp"

#include <algorithm>

#include "random/sample_distinct.hpp"

namespace gep {

void CrossOver(Chromosome a, Chromosome b, int c) {
  std::swap_ranges(a.begin() + c, a.end(), b.begin() + c);
}

void OnePointRecombination(SharedRandomSource& random, PopulationCodes& codes) {
  // No individual is in two pairs, so exchanging in place reads only old codes.
  const auto chosen = SampleDistinctIndividuals<kRecombinationCount>(random);
  int c = 0;
  for (int pair = 0; pair < kRecombinationCount / 2; ++pair) {
    c = random.Uniform(1, kGeneLength - 1, c);
    CrossOver(ChromosomeOf(codes, chosen[2 * pair]), ChromosomeOf(codes, chosen[2 * pair + 1]), c);
  }
}

}  // namespace gep
