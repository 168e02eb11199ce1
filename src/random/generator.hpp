// The linear congruential generator behind SharedRandomSource, and jumps over many of
// its steps at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace gep {

inline constexpr std::uint32_t kGeneratorMultiplier = 214013u;
inline constexpr std::uint32_t kGeneratorIncrement = 2531011u;

constexpr std::uint32_t Advance(std::uint32_t state) { return state * kGeneratorMultiplier + kGeneratorIncrement; }

// The raw value of a state: bits 16 to 30, 0..32767.
constexpr std::uint32_t RawValue(std::uint32_t state) { return (state >> 16) & 0x7FFFu; }

// Any number of steps is again state -> multiplier * state + increment.
struct Jump {
  std::uint32_t multiplier = 1, increment = 0;

  constexpr std::uint32_t operator()(std::uint32_t state) const { return multiplier * state + increment; }
};

// The jump over `steps` steps, by squaring.
constexpr Jump JumpOver(std::uint32_t steps) {
  Jump result, power{kGeneratorMultiplier, kGeneratorIncrement};
  for (; steps != 0; steps >>= 1) {
    if (steps & 1u)
      result = {power.multiplier * result.multiplier, power.multiplier * result.increment + power.increment};
    power = {power.multiplier * power.multiplier, power.multiplier * power.increment + power.increment};
  }
  return result;
}
static_assert(JumpOver(3)(7) == Advance(Advance(Advance(7))));

// The jumps over 0..kMost steps, made when compiling: for code that jumps
// over a count it only knows when running, a look-up in place of the squaring.
template <std::size_t kMost>
inline constexpr std::array<Jump, kMost + 1> kJumpsUpTo = [] {
  std::array<Jump, kMost + 1> jumps;
  for (std::size_t n = 0; n <= kMost; ++n) jumps[n] = JumpOver(static_cast<std::uint32_t>(n));
  return jumps;
}();

}  // namespace gep
