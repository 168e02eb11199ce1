// Rejection sampling 32 raw values at a time, for the draws that throw most of
// their raw values away.
#pragma once

#include <cstdint>

#include "base/cpu_features.hpp"

namespace gep {

// The first generator state after `state` whose raw value, reduced modulo
// `modulus` (10, 100, 1000, 10000, or 32768 for no reduction), satisfies
// reduced - low <= width in unsigned arithmetic: the state at which drawing one
// raw value at a time would stop. Some value must be acceptable.
std::uint32_t SkipToAccepted(std::uint32_t state, int modulus, std::uint32_t low, std::uint32_t width);
// The same with the given features, for tests that compare the paths: one raw
// value at a time, or 32 at a time with AVX2.
std::uint32_t SkipToAccepted(std::uint32_t state, int modulus, std::uint32_t low, std::uint32_t width,
                             const CpuFeatures& use);

}  // namespace gep
