// Pairs of distinct individuals (25 in the classic) exchange their codes from
// a crossover point on.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/rules.hpp"
#include "genome/chromosome.hpp"
#include "genome/fixed_lengths.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// Positions c.. of the two chromosomes change places. Of a fixed extent, the
// exchange has a constant end and is unrolled.
template <std::size_t kExtent>
void CrossOver(std::span<std::int32_t, kExtent> a, std::span<std::int32_t, kExtent> b, int c) {
  if constexpr (kExtent == std::dynamic_extent) {
    std::swap_ranges(a.begin() + c, a.end(), b.begin() + c);
  } else {
    // Every position is rewritten, each with the other's code from c on: the
    // same work whatever c, vector selects in place of a branch on it.
    for (std::size_t i = 0; i < kExtent; ++i) {
      const std::int32_t x = a[i], y = b[i];
      const bool exchanged = static_cast<int>(i) >= c;
      a[i] = exchanged ? y : x;
      b[i] = exchanged ? x : y;
    }
  }
}

template <FixedLengths kFixed>
void OnePointRecombination(SharedRandomSource& random, std::span<std::int32_t> codes, const Shape& shape);

}  // namespace gep
