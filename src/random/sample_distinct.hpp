// Distinct individuals for the operators that act on a fixed number of them.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "gep.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// kFixedPopulation is the population when known in advance, 0 otherwise:
// known, each draw's sampler is chosen when compiling.
template <int kFixedPopulation>
void SampleDistinct(SharedRandomSource& random, std::span<std::int32_t> chosen, int anyPopulation) {
  const int population = kFixedPopulation != 0 ? kFixedPopulation : anyPopulation;
  std::bitset<kFixedPopulation != 0 ? kFixedPopulation : kMaxPopulationSize> accepted;
  std::size_t count = 0;
  int last = 0;
  while (count < chosen.size()) {
    last = random.Uniform(0, population - 1, last);
    if (accepted[static_cast<std::size_t>(last)]) continue;
    accepted.set(static_cast<std::size_t>(last));
    chosen[count++] = last;
  }
}

// Fills `chosen` with distinct indices in 0..population-1 in the order they
// were accepted. A repeated draw is discarded but has used up its random
// numbers, and the next draw gets it as `previous`. An empty `chosen` draws
// nothing. The caller holds the storage: this runs three times a generation.
inline void SampleDistinctIndividuals(SharedRandomSource& random, std::span<std::int32_t> chosen,
                                      int population = kPopulationSize) {
  // More than the population could never be found: stopped rather than hung.
  if (chosen.size() > static_cast<std::size_t>(population) || population > kMaxPopulationSize) std::abort();
  if (population == kPopulationSize) return SampleDistinct<kPopulationSize>(random, chosen, population);
  SampleDistinct<0>(random, chosen, population);
}

// Room for a sample of any size.
using ChosenIndividuals = std::array<std::int32_t, kMaxPopulationSize>;

}  // namespace gep
