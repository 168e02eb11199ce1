// Distinct individuals for the operators that act on a fixed number of them.
#pragma once

#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gep.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// kFixedPopulation is the population when known in advance, 0 otherwise:
// known, each draw's sampler is chosen when compiling.
template <int kFixedPopulation>
std::vector<std::int32_t> SampleDistinct(SharedRandomSource& random, int count, int anyPopulation) {
  const int population = kFixedPopulation != 0 ? kFixedPopulation : anyPopulation;
  std::vector<std::int32_t> chosen;
  chosen.reserve(static_cast<std::size_t>(count));
  std::bitset<kFixedPopulation != 0 ? kFixedPopulation : kMaxPopulationSize> accepted;
  int last = 0;
  while (static_cast<int>(chosen.size()) < count) {
    last = random.Uniform(0, population - 1, last);
    if (accepted[static_cast<std::size_t>(last)]) continue;
    accepted.set(static_cast<std::size_t>(last));
    chosen.push_back(last);
  }
  return chosen;
}

// `count` distinct indices in 0..population-1 in the order they were accepted.
// A repeated draw is discarded but has used up its random numbers, and the
// next draw gets it as `previous`. A count of 0 draws nothing.
inline std::vector<std::int32_t> SampleDistinctIndividuals(SharedRandomSource& random, int count,
                                                           int population = kPopulationSize) {
  // More than the population could never be found: stopped rather than hung.
  if (count < 0 || count > population || population > kMaxPopulationSize) std::abort();
  if (population == kPopulationSize) return SampleDistinct<kPopulationSize>(random, count, population);
  return SampleDistinct<0>(random, count, population);
}

}  // namespace gep
