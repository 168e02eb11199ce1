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
  std::bitset<kFixedPopulation != 0 ? kFixedPopulation : kMaxPopulationSize> accepted;
  const int drawn = kFixedPopulation != 0 ? kFixedPopulation : population;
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
