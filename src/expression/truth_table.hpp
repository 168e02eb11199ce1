// A Boolean value for all 128 fitness cases at once: bit k is case k.
#pragma once

#include <array>
#include <cstdint>

#include "base/symbols.hpp"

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

// Without a population-count instruction in the baseline instruction set,
// std::popcount is a library call; this is the same count inline.
constexpr int CountOnes(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((x * 0x0101010101010101u) >> 56);
}

inline constexpr int CountOnes(TruthTable t) { return CountOnes(t.low) + CountOnes(t.high); }
static_assert(CountOnes(TruthTable{~std::uint64_t{0}, 0b1011}) == 67);

// The fitness cases column by column, as evaluation reads them: the cells in
// the order of the symbol table, then the expected output.
inline constexpr int kExpected = kCellCount;
using CaseColumns = std::array<TruthTable, kCellCount + 1>;

}  // namespace gep
