#include "base/rules.hpp"
#include "reproduction/is_transposition.hpp"

#include <algorithm>
#include <array>
#include <cassert>

#include "random/range_draws.hpp"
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
  ChosenIndividuals sample;
  const auto chosen = std::span(sample).first(static_cast<std::size_t>(shape.isTranspositions));
  SampleDistinctIndividuals<kFixed.population>(random, chosen, shape.population);
  if (chosen.empty()) return;
  enum Range : std::size_t { kGene, kSource, kSite, kLength };
  RangeDraws<4> draw(random,
                     {GeneIndices(genes), IsTransposonSources(head, genes), IsTransposonSites(head),
                      TransposonLengthIndices()},
                     kTranspositionBlock);
  for (const int individual : chosen) {
    const int start = GeneStart(draw(kGene), head);  // with one gene always 0, but it draws
    const int source = draw(kSource);
    const int site = draw(kSite);
    const int length = IsTransposonLengths[static_cast<std::size_t>(draw(kLength))];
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
