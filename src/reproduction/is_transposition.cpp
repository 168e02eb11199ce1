#include "base/rules.hpp"
#include "reproduction/is_transposition.hpp"

#include <algorithm>
#include <array>
#include <cassert>

#include "random/sample_distinct.hpp"

namespace gep {

void InsertTransposon(Chromosome codes, int source, int site, int length, int head) {
  // Read before the head moves: the run may lie in the part that moves.
  std::array<Code, kLongestTransposon> transposon;
  std::copy_n(codes.begin() + source, length, transposon.begin());
  std::copy_backward(codes.begin() + site, codes.begin() + head - length, codes.begin() + head);
  std::copy_n(transposon.begin(), length, codes.begin() + site);
}

template <FixedLengths kFixed>
void IsTransposition(SharedRandomSource& random, std::span<Code> codes, const Shape& shape) {
  assert(Fits(kFixed, shape));
  const int head = HeadOf<kFixed>(shape);
  const int genes = GenesOf<kFixed>(shape);
  const int chromosome = ChromosomeLengthOf<kFixed>(shape);
  const DrawRange geneIndices = GeneIndices(genes), sources = IsTransposonSources(head, genes),
                  sites = IsTransposonSites(head);
  ChosenIndividuals sample;
  const auto chosen = std::span(sample).first(static_cast<std::size_t>(shape.isTranspositions));
  SampleDistinctIndividuals<kFixed.population>(random, chosen, shape.population);
  for (const int individual : chosen) {
    const int start = GeneStart(random.Uniform(geneIndices, 0), head);  // with one gene always 0, but it draws
    const int source = random.Uniform(sources, 0);
    const int site = random.Uniform(sites, 0);
    const int length = IsTransposonLengths[static_cast<std::size_t>(random.Uniform(TransposonLengthIndices(), 0))];
    // The transposon may come from another gene: the whole chromosome is
    // the span; in chromosome positions the drawn gene's head ends at start + head.
    InsertTransposon(ChromosomeOf(codes, individual, chromosome), source, start + site, length, start + head);
  }
}

template void IsTransposition<kClassicLengths>(SharedRandomSource&, std::span<Code>, const Shape&);
template void IsTransposition<kClassicPopulation>(SharedRandomSource&, std::span<Code>, const Shape&);
template void IsTransposition<kClassicHead>(SharedRandomSource&, std::span<Code>, const Shape&);
template void IsTransposition<kAnyLengths>(SharedRandomSource&, std::span<Code>, const Shape&);

}  // namespace gep
