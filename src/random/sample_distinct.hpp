// Distinct individuals for the operators that act on a fixed number of them.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

#include "gep.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// K distinct indices in 0..99 in the order they were accepted. A repeated draw
// is discarded but has used up its random numbers, and the next draw gets it as
// `previous`. K must not exceed the population size, or this never returns.
template <std::size_t K>
std::array<std::int32_t, K> SampleDistinctIndividuals(SharedRandomSource& random) {
  static_assert(K >= 1 && K <= static_cast<std::size_t>(kPopulationSize));
  std::array<std::int32_t, K> chosen{};
  std::bitset<kPopulationSize> accepted;
  std::size_t count = 0;
  int last = 0;
  while (count < K) {
    last = random.Uniform(0, kPopulationSize - 1, last);
    if (accepted[static_cast<std::size_t>(last)]) continue;
    accepted.set(static_cast<std::size_t>(last));
    chosen[count++] = last;
  }
  return chosen;
}

}  // namespace gep
