#include "base/rules.hpp"
#include "reproduction/root_transposition.hpp"

#include <algorithm>
#include <array>
#include <cassert>

#include "genome/alphabet.hpp"
#include "random/sample_distinct.hpp"

namespace gep {

std::optional<int> FindRootTransposon(ConstChromosome old, int start, const Shape& shape) {
  const int last = RootTransposonStarts(shape.head).hi;
  for (int p = start; p <= last; ++p)
    if (!IsTerminalCode(old[static_cast<std::size_t>(p)], shape)) return p;
  return std::nullopt;
}

void RootTranspose(ConstChromosome old, int p, int length, Chromosome out, int head) {
  std::copy_n(old.begin() + p, length, out.begin());
  std::copy_n(old.begin(), head - length, out.begin() + length);
  std::copy(old.begin() + head, old.end(), out.begin() + head);
}

template <FixedLengths kFixed>
void RootTransposition(SharedRandomSource& random, std::span<Code> codes, const Shape& shape) {
  assert(Fits(kFixed, shape));
  const int head = HeadOf<kFixed>(shape);
  const int gene = GeneLength(head), chromosome = ChromosomeLengthOf<kFixed>(shape);
  const DrawRange starts = RootTransposonStarts(head), genes = GeneIndices(GenesOf<kFixed>(shape));
  // Each chosen individual is rewritten from its own old codes only, so working
  // in place on a copy of that one gene equals the scratch population.
  ChosenIndividuals sample;
  const auto chosen = std::span(sample).first(static_cast<std::size_t>(shape.rootTranspositions));
  SampleDistinctIndividuals<kFixed.population>(random, chosen, shape.population);
  for (const int individual : chosen) {
    const int start = GeneStart(random.Uniform(genes, 0), head);  // with one gene always 0, but it draws
    const int first = random.Uniform(starts, 0);
    std::array<Code, kMaxGeneLength> copy;
    const auto target = ChromosomeOf(codes, individual, chromosome)
                            .subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(gene));
    std::copy(target.begin(), target.end(), copy.begin());
    const ConstChromosome old(copy.data(), target.size());
    const auto p = FindRootTransposon(old, first, shape);
    if (!p) continue;
    const int length = RootTransposonLengths[static_cast<std::size_t>(random.Uniform(TransposonLengthIndices(), 0))];
    RootTranspose(old, *p, length, target, head);
  }
}

template void RootTransposition<kClassicLengths>(SharedRandomSource&, std::span<Code>, const Shape&);
template void RootTransposition<kClassicPopulation>(SharedRandomSource&, std::span<Code>, const Shape&);
template void RootTransposition<kClassicHead>(SharedRandomSource&, std::span<Code>, const Shape&);
template void RootTransposition<kAnyLengths>(SharedRandomSource&, std::span<Code>, const Shape&);

}  // namespace gep
