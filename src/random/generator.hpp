// The linear congruential generator behind SharedRandomSource, and jumps over many of
// its steps at once.
#pragma once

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
    if (steps & 1u) result = {power.multiplier * result.multiplier, power.multiplier * result.increment + power.increment};
    power = {power.multiplier * power.multiplier, power.multiplier * power.increment + power.increment};
  }
  return result;
}
static_assert(JumpOver(3)(7) == Advance(Advance(Advance(7))));

}  // namespace gep
