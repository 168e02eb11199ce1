#include "reproduction/is_transposition.hpp"
#include "base/rules.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "random/range_draws.hpp"
#include "random/sample_distinct.hpp"

namespace gep {

void InsertTransposonByCopies(Chromosome codes, int source, int site, int length, int head) {
  // Read before the head moves: the run may lie in the part that moves.
  std::array<Code, kLongestTransposon> transposon;
  std::copy_n(codes.begin() + source, length, transposon.begin());
  std::copy_backward(codes.begin() + site, codes.begin() + head - length, codes.begin() + head);
  std::copy_n(transposon.begin(), length, codes.begin() + site);
}

namespace {

// The part of a head that moves, the site on, fits one vector register.
constexpr int kShortHead = 16;

// Bytes 16 - n .. 31 - n: the first n set, a mask of a head's first n codes.
constexpr std::array<Code, 2 * kShortHead> kFirstBytes = [] {
  std::array<Code, 2 * kShortHead> bytes{};
  for (int k = 0; k < kShortHead; ++k) bytes[static_cast<std::size_t>(k)] = 0xFF;
  return bytes;
}();

// A few bytes and a head of at most kShortHead from the site on, moved by
// copies of fixed lengths rather than three calls for lengths known only
// now: the run is staged just before the old codes from the site, the
// staging read back from where the run starts, and the codes past the head
// kept by a mask. Reads and writes may pass the run and the head's end, never
// the span.
void InsertIntoShortHead(Chromosome codes, int source, int site, int length, int head) {
  using Word = std::uint64_t;
  constexpr int kWords = kShortHead / static_cast<int>(sizeof(Word));
  std::array<Code, kLongestTransposon + kShortHead> staged;
  std::memcpy(staged.data() + kLongestTransposon - length, codes.data() + source, kLongestTransposon);
  std::memcpy(staged.data() + kLongestTransposon, codes.data() + site, kShortHead);
  std::array<Word, kWords> shifted, kept, moving, moved;
  std::memcpy(shifted.data(), staged.data() + kLongestTransposon - length, kShortHead);
  std::memcpy(kept.data(), codes.data() + site, kShortHead);
  std::memcpy(moving.data(), kFirstBytes.data() + kShortHead - (head - site), kShortHead);
  for (std::size_t w = 0; w < moved.size(); ++w) moved[w] = (shifted[w] & moving[w]) | (kept[w] & ~moving[w]);
  std::memcpy(codes.data() + site, moved.data(), kShortHead);
}

}  // namespace

void InsertTransposon(Chromosome codes, int source, int site, int length, int head) {
  const auto size = static_cast<std::ptrdiff_t>(codes.size());
  if (head - site <= kShortHead && head >= site && site + kShortHead <= size && source + kLongestTransposon <= size)
    return InsertIntoShortHead(codes, source, site, length, head);
  InsertTransposonByCopies(codes, source, site, length, head);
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
  RangeDraws<4> draw(
      random,
      {GeneIndices(genes), IsTransposonSources(head, genes), IsTransposonSites(head), TransposonLengthIndices()},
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
