/*
 * Moves a run of a gene's head to its root in some individuals. The individuals are sampled
 * distinct and each is rewritten in place. Its draws come through one RangeDraws, in the order
 * gene, start, then length. The length is drawn only when a function is found.
 */
#include "reproduction/root_transposition.hpp"
#include "base/rules.hpp"

#include <algorithm>
#include <array>
#include <cassert>

#include "genome/alphabet.hpp"
#include "random/range_draws.hpp"
#include "random/sample_distinct.hpp"
#include "reproduction/is_transposition.hpp"

namespace gep {

// Scans upward and returns the first code that is not a terminal. A start past the last allowed
// start gives nothing and examines no code.
std::optional<int> FindRootTransposon(ConstChromosome old, int start, const Shape& shape) {
  const int last = RootTransposonStarts(shape.head).hi;
  for (int p = start; p <= last; ++p)
    if (!IsTerminalCode(old[static_cast<std::size_t>(p)], shape)) return p;
  return std::nullopt;
}

// An insertion at the root.
void RootTranspose(Chromosome gene, int p, int length, int head) { InsertTransposon(gene, p, 0, length, head); }

template <FixedLengths kFixed>
void RootTransposition(SharedRandomSource& random, std::span<Code> codes, const Shape& shape) {
  assert(Fits(kFixed, shape));
  const int head = HeadOf<kFixed>(shape);
  const int gene = GeneLength(head), chromosome = ChromosomeLengthOf<kFixed>(shape);
  // Each chosen individual is rewritten from its own old codes only: in place.
  ChosenIndividuals sample;
  const auto chosen = std::span(sample).first(static_cast<std::size_t>(shape.rootTranspositions));
  SampleDistinctIndividuals<kFixed.population>(random, chosen, shape.population);
  // Returning here means RangeDraws is never built when the count is 0.
  if (chosen.empty()) return;
  enum Range : std::size_t { kGene, kStart, kLength };
  RangeDraws<3> draw(random,
                     {GeneIndices(GenesOf<kFixed>(shape)), RootTransposonStarts(head), TransposonLengthIndices()},
                     kTranspositionBlock);
  for (const int individual : chosen) {
    const int start = GeneStart(draw(kGene), head);  // with one gene always 0, but it draws
    const int first = draw(kStart);
    // The gene's slice makes p gene-relative, so the insertion stays inside the drawn gene.
    const Chromosome target = ChromosomeOf(codes, individual, chromosome)
                                  .subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(gene));
    const auto p = FindRootTransposon(target, first, shape);
    // Skipping here, before the length draw, means an individual with no function in range uses
    // only a gene draw and a start draw.
    if (!p) continue;
    const int length = RootTransposonLengths[static_cast<std::size_t>(draw(kLength))];
    RootTranspose(target, *p, length, head);
  }
}

// Only these four length sets are instantiated, so any other kFixed fails to link.
template void RootTransposition<kClassicLengths>(SharedRandomSource&, std::span<Code>, const Shape&);
template void RootTransposition<kClassicPopulation>(SharedRandomSource&, std::span<Code>, const Shape&);
template void RootTransposition<kClassicHead>(SharedRandomSource&, std::span<Code>, const Shape&);
template void RootTransposition<kAnyLengths>(SharedRandomSource&, std::span<Code>, const Shape&);

}  // namespace gep
