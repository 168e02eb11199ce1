// For every mask of eight lanes, the lanes of its set bits, lowest first, one
// byte each, then zeros: as a byte shuffle or permutation it moves the lanes
// a mask selects to the front. The vector kernels that pack share it.
#pragma once

#include <array>
#include <cstdint>

namespace gep {

inline constexpr auto kPackLanes = [] {
  std::array<std::array<std::uint8_t, 8>, 256> order{};
  for (int bits = 0; bits < 256; ++bits) {
    int count = 0;
    for (int lane = 0; lane < 8; ++lane)
      if ((bits >> lane) & 1) order[bits][count++] = static_cast<std::uint8_t>(lane);
  }
  return order;
}();

}  // namespace gep
