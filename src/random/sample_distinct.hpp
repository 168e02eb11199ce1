// Distinct individuals for the operators that act on a fixed number of them.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "gep.hpp"
#include "random/generator.hpp"
#include "random/shared_random_source.hpp"
#include "random/uniform_sequence.hpp"

namespace gep {

namespace sample_detail {

inline constexpr std::size_t kBlock = 16;

// Every raw value is accepted when the population is the modulus its draws
// reduce by (100 or 1000; 10 is too few for blocks to pay): the draws are then the residues of successive
// raw values, worked out a block at a time off the generator's chain, and the
// state is set once, after the last one used. A repeat is counted out rather
// than branched on: one draw in five or so repeats, at no predictable place.
template <std::size_t kTable>
void SampleFromResidues(SharedRandomSource& random, std::span<std::int32_t> chosen, int population) {
  const auto modulus = static_cast<std::uint32_t>(population);
  // Bytes, not bits: setting a bit would read the word the draw before wrote.
  std::array<std::uint8_t, kTable> drawn{};
  std::uint32_t state = random.State();  // before the block
  std::size_t count = 0;
  std::array<int, kBlock> block;
  while (count < chosen.size()) {
    DrawAcceptedSequence(state, population, 0, modulus - 1, block);
    std::size_t used = 0;
    for (; used < kBlock && count < chosen.size(); ++used) {
      chosen[count] = block[used];
      const auto individual = static_cast<std::size_t>(block[used]);
      count += drawn[individual] ^ 1u;
      drawn[individual] = 1;
    }
    state = kJumpsUpTo<kBlock>[used](state);  // after the draws of the block that were used
  }
  random.State() = state;
}

}  // namespace sample_detail

// Fills `chosen` with distinct indices in 0..population-1 in the order they
// were accepted. A repeated draw is discarded but has used up its random
// numbers, and the next draw gets it as `previous`. An empty `chosen` draws
// nothing. The caller holds the storage: this runs three times a generation.
// kFixedPopulation is the population when the caller knows it when compiling,
// 0 otherwise: known, the table of accepted ones fits it exactly.
template <int kFixedPopulation>
void SampleDistinctIndividuals(SharedRandomSource& random, std::span<std::int32_t> chosen, int population) {
  // More than the population could never be found: stopped rather than hung.
  if (chosen.size() > static_cast<std::size_t>(population) || population > kMaxPopulationSize ||
      (kFixedPopulation != 0 && population != kFixedPopulation))
    std::abort();
  constexpr std::size_t kTable = kFixedPopulation != 0 ? kFixedPopulation : kMaxPopulationSize;
  const int drawn = kFixedPopulation != 0 ? kFixedPopulation : population;
  // Below two dozen draws or so, the blocks cost more than the chain they save.
  constexpr std::size_t kFewest = 24;
  if ((drawn == 100 || drawn == 1000) && chosen.size() >= kFewest)
    return sample_detail::SampleFromResidues<kTable>(random, chosen, drawn);
  std::bitset<kTable> accepted;
  std::size_t count = 0;
  int last = 0;
  while (count < chosen.size()) {
    last = random.Uniform(0, drawn - 1, last);
    if (accepted[static_cast<std::size_t>(last)]) continue;
    accepted.set(static_cast<std::size_t>(last));
    chosen[count++] = last;
  }
}

// Room for a sample of any size.
using ChosenIndividuals = std::array<std::int32_t, kMaxPopulationSize>;

}  // namespace gep
