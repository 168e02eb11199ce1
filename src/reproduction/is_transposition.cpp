#include "reproduction/is_transposition.hpp"

#include <algorithm>
#include <array>

#include "random/sample_distinct.hpp"

namespace gep {

void InsertTransposon(ConstChromosome old, int source, int site, int length, Chromosome out) {
  std::copy_n(old.begin(), site, out.begin());
  std::copy_n(old.begin() + source, length, out.begin() + site);
  std::copy_n(old.begin() + site, kHeadLength - site - length, out.begin() + site + length);
  std::copy(old.begin() + kHeadLength, old.end(), out.begin() + kHeadLength);
}

void IsTransposition(SharedRandomSource& random, PopulationCodes& codes) {
  const auto chosen = SampleDistinctIndividuals<kIsTranspositionCount>(random);
  for (const int individual : chosen) {
    random.Uniform(0, kGenes - 1, 0);  // the gene index: always 0, but it draws
    const int source = random.Uniform(0, 42, 0);
    const int site = random.Uniform(1, 11, 0);
    const int length = IsTransposonLengths[random.Uniform(1, 3, 0)];
    std::array<std::int32_t, kGeneLength> old;
    const auto target = ChromosomeOf(codes, individual);
    std::copy(target.begin(), target.end(), old.begin());
    InsertTransposon(old, source, site, length, target);
  }
}

}  // namespace gep
