// Rejection sampling 32 raw values at a time, for the draws that throw most of
// their raw values away.
#pragma once

#include <cstdint>

#include "base/kernel_choice.hpp"

namespace gep {

// The first generator state after `state` whose raw value, reduced modulo
// `modulus` (10, 100, 1000, 10000, or 32768 for no reduction), satisfies
// reduced - low <= width in unsigned arithmetic: the state at which drawing one
// raw value at a time would stop. Some value must be acceptable.
// Called for every narrow draw, it reads the process's choice once, not at
// every call.
std::uint32_t SkipToAccepted(std::uint32_t state, int modulus, std::uint32_t low, std::uint32_t width);
// The implementation `kernels` names (one raw value at a time, or 32 at a time
// with AVX2): tests that compare the paths hand in others than the process's.
std::uint32_t SkipToAccepted(std::uint32_t state, int modulus, std::uint32_t low, std::uint32_t width,
                             const Kernels& kernels);

}  // namespace gep
