// The skip ahead with AVX2. Built for it on x86-64 only; elsewhere the kernel
// table never picks it.
#include <bit>
#include <cstdlib>

#include "random/skip_ahead_kernels.hpp"

#if defined(__x86_64__)
#include "random/raw_lanes_avx.hpp"

namespace gep {
namespace {

// Two mask bits per 16-bit lane, set for an accepted value.
__attribute__((target("avx2"))) std::uint32_t Accepted(__m256i raw, const Division& d, __m256i low, __m256i width) {
  const __m256i above = _mm256_subs_epu16(_mm256_sub_epi16(Reduce(raw, d), low), width);
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(above, _mm256_setzero_si256())));
}

// Sixteen raw values of the lanes 16 * half .., in lane order.
__attribute__((target("avx2"))) __m256i RawHalf(__m256i base, int half) {
  return RawOfStatesInOrder(LaneStates(base, 2 * half), LaneStates(base, 2 * half + 1));
}

}  // namespace

__attribute__((target("avx2"))) std::uint32_t SkipToAcceptedAvx2(std::uint32_t state, int modulus, std::uint32_t low,
                                                                 std::uint32_t width) {
  // Raw values and residues have 15 bits; so must the interval, for the
  // comparison in 16-bit lanes to be the same.
  if (low > 0x7FFFu || width > 0x7FFFu) return SkipToAcceptedPortable(state, modulus, low, width);
  const Division d = DivisionFor(modulus);
  const __m256i lowV = _mm256_set1_epi16(static_cast<short>(low));
  const __m256i widthV = _mm256_set1_epi16(static_cast<short>(width));
  for (;;) {
    // All 32 lanes are tested before looking: a branch per group of 16 would
    // be as unpredictable as one per raw value.
    const __m256i base = _mm256_set1_epi32(static_cast<int>(state));
    const std::uint64_t first = Accepted(RawHalf(base, 0), d, lowV, widthV);
    const std::uint64_t second = Accepted(RawHalf(base, 1), d, lowV, widthV);
    const std::uint64_t accepted = first | second << 32;
    if (accepted != 0) return kLaneJumps(std::countr_zero(accepted) / 2, state);
    state = kLaneJumps(kRawLanes - 1, state);
  }
}

}  // namespace gep

#else

namespace gep {

std::uint32_t SkipToAcceptedAvx2(std::uint32_t, int, std::uint32_t, std::uint32_t) { std::abort(); }

}  // namespace gep

#endif
