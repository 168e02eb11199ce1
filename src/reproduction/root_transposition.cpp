#include "reproduction/root_transposition.hpp"

#include <algorithm>
#include <array>

#include "genome/alphabet.hpp"
#include "random/sample_distinct.hpp"

namespace gep {

std::optional<int> FindRootTransposon(ConstChromosome old, int start) {
  for (int p = start; p < kHeadLength - 1; ++p)
    if (!IsTerminalCode(old[p])) return p;
  return std::nullopt;
}

void RootTranspose(ConstChromosome old, int p, int length, Chromosome out) {
  std::copy_n(old.begin() + p, length, out.begin());
  std::copy_n(old.begin(), kHeadLength - length, out.begin() + length);
  std::copy(old.begin() + kHeadLength, old.end(), out.begin() + kHeadLength);
}

void RootTransposition(SharedRandomSource& random, PopulationCodes& codes) {
  // Each chosen individual is rewritten from its own old codes only, so working
  // in place on a copy of that one chromosome equals the scratch population.
  const auto chosen = SampleDistinctIndividuals<kRootTranspositionCount>(random);
  for (const int individual : chosen) {
    random.Uniform(0, kGenes - 1, 0);  // the gene index: always 0, but it draws
    const int start = random.Uniform(1, kHeadLength - 2, 0);
    std::array<std::int32_t, kGeneLength> old;
    const auto target = ChromosomeOf(codes, individual);
    std::copy(target.begin(), target.end(), old.begin());
    const auto p = FindRootTransposon(old, start);
    if (!p) continue;
    const int length = RootTransposonLengths[random.Uniform(1, 3, 0)];
    RootTranspose(old, *p, length, target);
  }
}

}  // namespace gep
