#include "random/skip_ahead.hpp"

#include <bit>

#include "random/raw_lanes.hpp"
#include "random/skip_ahead_kernels.hpp"

namespace gep {

// The modulus is only known when running: a multiplication by its magic
// number rather than a division. Without a modulus the magic number is 0, and
// the raw value is left as it is.
std::uint32_t SkipToAcceptedPortable(std::uint32_t state, int modulus, std::uint32_t low, std::uint32_t width) {
  const Division d = DivisionFor(modulus);
  for (;;) {
    state = Advance(state);
    const std::uint32_t raw = RawValue(state);
    const std::uint32_t r = raw - (raw * d.magic >> (16 + d.shift)) * d.modulus;
    if (r - low <= width) return state;
  }
}

namespace {

using Skip = std::uint32_t (*)(std::uint32_t, int, std::uint32_t, std::uint32_t);

Skip SkipOf(const Kernels& kernels) {
  return kernels.skipAhead == KernelPath::kAvx2 ? SkipToAcceptedAvx2 : SkipToAcceptedPortable;
}

}  // namespace

std::uint32_t SkipToAccepted(std::uint32_t state, int modulus, std::uint32_t low, std::uint32_t width) {
  static const Skip skip = SkipOf(ChosenKernels());
  return skip(state, modulus, low, width);
}

std::uint32_t SkipToAccepted(std::uint32_t state, int modulus, std::uint32_t low, std::uint32_t width,
                             const Kernels& kernels) {
  return SkipOf(kernels)(state, modulus, low, width);
}

}  // namespace gep
