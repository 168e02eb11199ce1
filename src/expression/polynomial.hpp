// A function's value from its XOR of products (Operation in the symbol
// table), on any word of bits: the fitness cases' truth tables and the rows
// of the automaton both go through it. Internal to src/expression, in an
// anonymous namespace so that no copy built for AVX2 is shared with the
// portable path.
#pragma once

#include <array>

namespace gep {
namespace {

// Also over two expressions' values at once (PairLanes), so it passes no
// vector by value: a function not built for AVX2 may not pass 256 bits.
template <typename V>
[[gnu::always_inline]] inline void ApplyPolynomial(const std::array<V, 7>& k, const V& x, const V& y, const V& z,
                                                   V& value) {
  value = k[0] ^ (x & (k[1] ^ (k[4] & y) ^ (k[5] & z))) ^ (y & (k[2] ^ (k[6] & z))) ^ (k[3] & z);
}

}  // namespace
}  // namespace gep
