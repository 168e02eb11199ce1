// Many draws from one interval in a row, made without waiting on the
// generator's chain of dependent steps from one raw value to the next.
#pragma once

#include <cstdint>
#include <span>

#include "base/kernel_choice.hpp"

namespace gep {

// Fills `out`, in order, with the raw values after `state` that, reduced
// modulo `modulus` (10, 100, 1000, 10000, or 32768 for no reduction), satisfy
// low <= reduced <= low + width, skipping the others; returns the state of the
// last one kept, or `state` for an empty `out`. Some value must be acceptable
// and low + width must stay below 32768.
std::uint32_t DrawAcceptedSequence(std::uint32_t state, int modulus, std::uint32_t low, std::uint32_t width,
                                   std::span<int> out);
// The implementation `kernels` names (four interleaved chains of raw values,
// or sixteen raw values at a time with AVX2 or AVX-512): tests that compare
// the paths hand in others than the process's.
std::uint32_t DrawAcceptedSequence(std::uint32_t state, int modulus, std::uint32_t low, std::uint32_t width,
                                   std::span<int> out, const Kernels& kernels);

}  // namespace gep
