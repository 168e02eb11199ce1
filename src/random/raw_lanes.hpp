// Pieces shared by the code that works on 32 raw values of the generator at
// once: lane k stands k + 1 steps after a base state.
#pragma once

#include <array>
#include <cstdint>

#include "random/generator.hpp"

namespace gep {

inline constexpr int kRawLanes = 32;

struct LaneJumps {
  alignas(32) std::array<std::uint32_t, kRawLanes> multipliers;
  alignas(32) std::array<std::uint32_t, kRawLanes> increments;

  constexpr std::uint32_t operator()(int lane, std::uint32_t base) const {
    return multipliers[lane] * base + increments[lane];
  }
};

inline constexpr LaneJumps kLaneJumps = [] {
  LaneJumps jumps{};
  for (int k = 0; k < kRawLanes; ++k) {
    const Jump j = JumpOver(static_cast<std::uint32_t>(k + 1));
    jumps.multipliers[k] = j.multiplier;
    jumps.increments[k] = j.increment;
  }
  return jumps;
}();

// floor(r / modulus) == (r * magic) >> (16 + shift) for every raw value r, with
// a 16-bit magic so that one high-half multiplication of 16-bit lanes does it.
struct Division {
  std::uint16_t modulus, magic, shift;
};

constexpr Division DivisionFor(int modulus) {
  switch (modulus) {
    case 10: return {10, 26215, 2};
    case 100: return {100, 5243, 3};
    case 1000: return {1000, 33555, 9};
    case 10000: return {10000, 6711, 10};
    default: return {0, 0, 0};  // no reduction
  }
}

constexpr bool DivisionIsExact(int modulus) {
  const Division d = DivisionFor(modulus);
  for (std::uint32_t r = 0; r <= 0x7FFFu; ++r)
    if (((r * d.magic) >> (16 + d.shift)) != r / static_cast<std::uint32_t>(modulus)) return false;
  return true;
}
static_assert(DivisionIsExact(10) && DivisionIsExact(100) && DivisionIsExact(1000) && DivisionIsExact(10000));

}  // namespace gep
