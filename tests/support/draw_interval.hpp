// An interval of residues as the random draws test it: the raw value modulo
// `modulus` accepted when it lies in [low, low + width].
#pragma once

#include <cstdint>

namespace gep::test_support {

struct DrawInterval {
  int modulus;
  std::uint32_t low, width;
};

}  // namespace gep::test_support
