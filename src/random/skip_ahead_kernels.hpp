// The implementations of SkipToAccepted, the vector one in a file of its
// own so that no code built for AVX2 is shared with the portable one.
// Internal to src/random: SkipToAccepted picks one by the kernel table.
#pragma once

#include <cstdint>

namespace gep {

// One raw value at a time.
std::uint32_t SkipToAcceptedPortable(std::uint32_t state, int modulus, std::uint32_t low, std::uint32_t width);
// 32 at a time.
std::uint32_t SkipToAcceptedAvx2(std::uint32_t state, int modulus, std::uint32_t low, std::uint32_t width);

}  // namespace gep
