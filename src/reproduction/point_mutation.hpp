// Positions of the whole population (200 a generation in the classic),
// repeats allowed, each given a code other than the one it holds; tail
// positions only terminal codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/rules.hpp"
#include "genome/fixed_lengths.hpp"
#include "gep.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

struct PopulationPosition {
  int individual;
  int position;
};

// Population positions count from 1: 1 is individual 0 position 0, 4600 is
// individual 99 position 45 in the classic.
constexpr PopulationPosition LocatePosition(int p, int chromosomeLength) {
  return {(p - 1) / chromosomeLength, (p - 1) % chromosomeLength};
}

// The place of population position p within its gene: head or tail follows from it.
constexpr int PositionInGene(int p, const Shape& shape) {
  const int position = LocatePosition(p, ChromosomeLength(shape)).position;
  return shape.genes == 1 ? position : position % GeneLength(shape.head);
}

// The reciprocal of a chromosome length known when compiling, for the place
// in the chromosome of every position of a population of at most
// kMaxPopulationSize in 16-bit lanes: the high half of a 16-bit product and a
// shift, which the compiler vectorises where 32-bit lanes need a long
// emulation. Rounded up, it errs by `excess` per 2^(16 + shift), too little
// to reach the next integer below the largest position.
template <int kLength>
struct ShortReciprocal {
  static constexpr int kPositions = kMaxPopulationSize * kLength;
  static constexpr int shift = [] {
    int s = 0;
    while ((std::int64_t{1} << (17 + s)) / kLength < 0x10000) ++s;
    return s;
  }();
  static constexpr std::uint32_t multiplier =
      static_cast<std::uint32_t>(((std::int64_t{1} << (16 + shift)) + kLength - 1) / kLength);
  static constexpr std::int64_t excess = std::int64_t{multiplier} * kLength - (std::int64_t{1} << (16 + shift));
  static_assert(multiplier < 0x10000 && kPositions <= 0x10000);
  static_assert(std::int64_t{kPositions} * excess < (std::int64_t{1} << (16 + shift)));
};

// For every population position (from 1) of chromosomes of kLength codes,
// `inHead` where it lies among the first `head` codes of its chromosome and
// `inTail` elsewhere: what PositionInGene tells for one gene, without a
// division.
template <int kLength>
void ChooseByPlace(std::span<const int> positions, int head, std::uint16_t inHead, std::uint16_t inTail,
                   std::span<std::uint16_t> chosen) {
  using R = ShortReciprocal<kLength>;
  const auto headLength = static_cast<std::uint16_t>(head);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const auto x = static_cast<std::uint16_t>(positions[i] - 1);
    // The high half on its own, then the shift: a 16-bit multiplication's
    // high half is one instruction for eight lanes.
    const auto high = static_cast<std::uint16_t>((std::uint32_t{x} * R::multiplier) >> 16);
    const auto chromosome = static_cast<std::uint16_t>(high >> R::shift);
    const auto place = static_cast<std::uint16_t>(x - chromosome * kLength);
    chosen[i] = place < headLength ? inHead : inTail;
  }
}

template <FixedLengths kFixed>
void PointMutation(SharedRandomSource& random, std::span<Code> codes, const Shape& shape);

}  // namespace gep
