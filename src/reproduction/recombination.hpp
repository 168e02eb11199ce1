// Pairs of distinct individuals (25 in the classic) exchange their codes from
// a crossover point on.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "base/rules.hpp"
#include "genome/chromosome.hpp"
#include "genome/fixed_lengths.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// Positions c.. of the two chromosomes change places. Of a fixed extent, the
// exchange is a few vector selects with a constant end, whatever c: no
// branch on it and no call.
template <std::size_t kExtent>
void CrossOver(std::span<Code, kExtent> a, std::span<Code, kExtent> b, int c) {
  constexpr std::size_t kGroup = 16;
  if constexpr (kExtent == std::dynamic_extent || kExtent < kGroup) {
    std::swap_ranges(a.begin() + c, a.end(), b.begin() + c);
  } else {
    static_assert(kExtent < 128, "positions are compared as signed bytes");
    using Group = std::int8_t __attribute__((vector_size(kGroup)));
    // The last group ends at the chromosome's end and may overlap the one
    // before; every group is read before any is written.
    constexpr std::size_t kGroups = (kExtent + kGroup - 1) / kGroup;
    constexpr auto kStart = [](std::size_t g) { return std::min(g * kGroup, kExtent - kGroup); };
    const Group lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::array<Group, kGroups> x, y;
    for (std::size_t g = 0; g < kGroups; ++g) {
      std::memcpy(&x[g], a.data() + kStart(g), kGroup);
      std::memcpy(&y[g], b.data() + kStart(g), kGroup);
    }
    for (std::size_t g = 0; g < kGroups; ++g) {
      const Group exchanged = lane + static_cast<std::int8_t>(kStart(g)) >= static_cast<std::int8_t>(c);
      const Group toA = (x[g] & ~exchanged) | (y[g] & exchanged), toB = (y[g] & ~exchanged) | (x[g] & exchanged);
      std::memcpy(a.data() + kStart(g), &toA, kGroup);
      std::memcpy(b.data() + kStart(g), &toB, kGroup);
    }
  }
}

template <FixedLengths kFixed>
void OnePointRecombination(SharedRandomSource& random, std::span<Code> codes, const Shape& shape);

}  // namespace gep
