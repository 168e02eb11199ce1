// The vector implementations of the accepted sequences, each in a file of its
// own so that no code built for one instruction set is shared with another.
// Internal to src/random: DrawAcceptedSequence picks one by the kernel table.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>

namespace gep {

inline constexpr int kUnreduced = 32768;  // the modulus that leaves raw values as they are

using SequenceKernel = std::uint32_t (*)(std::uint32_t, std::uint32_t, std::uint32_t, std::span<int>);
// One kernel for each modulus, in the order 10, 100, 1000, 10000, 32768.
using SequenceKernels = std::array<SequenceKernel, 5>;

// Sixteen raw values at a time, with AVX2 and with AVX-512; empty off x86-64.
extern const SequenceKernels kVectorSequences;
extern const SequenceKernels kWideSequences;

// The lane of the set bit that has `below` set bits below it.
inline int NthSetBit(unsigned mask, int below) {
  for (; below > 0; --below) mask &= mask - 1;
  return std::countr_zero(mask);
}

}  // namespace gep
