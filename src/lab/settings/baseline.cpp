#include "lab/settings/baseline.hpp"

#include <algorithm>

namespace gep::lab {

bool IsClassic(const Shape& shape) { return shape == Shape{}; }

std::size_t BaselineIndex(std::span<const Shape> variants) {
  const auto classic = std::find_if(variants.begin(), variants.end(), IsClassic);
  return classic == variants.end() ? 0 : static_cast<std::size_t>(classic - variants.begin());
}

}  // namespace gep::lab
