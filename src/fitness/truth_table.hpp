// A Boolean value for all 128 fitness cases at once: bit k is case k.
#pragma once

#include <bit>
#include <cstdint>

namespace gep {

struct TruthTable {
  std::uint64_t low = 0;   // cases 0..63
  std::uint64_t high = 0;  // cases 64..127

  friend constexpr TruthTable operator&(TruthTable a, TruthTable b) { return {a.low & b.low, a.high & b.high}; }
  friend constexpr TruthTable operator|(TruthTable a, TruthTable b) { return {a.low | b.low, a.high | b.high}; }
  friend constexpr TruthTable operator^(TruthTable a, TruthTable b) { return {a.low ^ b.low, a.high ^ b.high}; }
  friend constexpr TruthTable operator~(TruthTable a) { return {~a.low, ~a.high}; }
  friend constexpr bool operator==(TruthTable a, TruthTable b) = default;

  constexpr bool Bit(int k) const { return ((k < 64 ? low : high) >> (k & 63)) & 1u; }
  constexpr void Set(int k) { (k < 64 ? low : high) |= std::uint64_t{1} << (k & 63); }
};

inline constexpr int CountOnes(TruthTable t) { return std::popcount(t.low) + std::popcount(t.high); }

}  // namespace gep
