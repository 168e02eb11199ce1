// The accepted sequences with AVX-512. Built for it on x86-64 only; elsewhere
// the kernel table never picks them.
#include "random/uniform_sequence_kernels.hpp"

#if defined(__x86_64__)
#include <algorithm>
#include <array>
#include <bit>

#include "random/raw_lanes_avx.hpp"

namespace gep {
namespace {

// Sixteen raw values at a time in 32-bit lanes, reduced by 16-bit operations
// on their lower halves, the accepted ones compressed to the front.
struct WideGroup {
  __m512i packed;  // the accepted residues first, in order
  unsigned accepted;
};

template <int M>
__attribute__((target(GEP_AVX512_TARGET))) WideGroup DrawWideGroup(std::uint32_t state, __m512i low, __m512i width) {
  // Masked with every lane, as the plain shift trips a false uninitialized warning in GCC 12.
  constexpr __mmask16 kEveryLane = 0xFFFF;
  const __m512i states = WideLaneStates(_mm512_set1_epi32(static_cast<int>(state)), 0);
  const __m512i raw = _mm512_and_si512(_mm512_maskz_srli_epi32(kEveryLane, states, 16), _mm512_set1_epi32(0x7FFF));
  const __m512i reduced = WideReduce(raw, DivisionFor(M));
  const __mmask16 accepted = _mm512_cmple_epu32_mask(_mm512_sub_epi32(reduced, low), width);
  return {_mm512_maskz_compress_epi32(accepted, reduced), accepted};
}

// While more than a group's places are left, a group stores all sixteen
// lanes and cannot fill the last place; the last group stores only up to it,
// under a mask, so no buffer is needed.
template <int M>
__attribute__((target(GEP_AVX512_TARGET ",popcnt"))) std::uint32_t WideSequence(std::uint32_t state, std::uint32_t low,
                                                                                std::uint32_t width,
                                                                                std::span<int> out) {
  constexpr int kGroup = 16;
  const __m512i lowV = _mm512_set1_epi32(static_cast<int>(low));
  const __m512i widthV = _mm512_set1_epi32(static_cast<int>(width));
  int* at = out.data();
  int* const end = at + out.size();
  while (end - at > kGroup) {
    const WideGroup g = DrawWideGroup<M>(state, lowV, widthV);
    _mm512_storeu_si512(at, g.packed);
    at += std::popcount(g.accepted);
    state = kLaneJumps(kGroup - 1, state);
  }
  if (at == end) return state;
  for (;;) {
    const WideGroup g = DrawWideGroup<M>(state, lowV, widthV);
    const int found = std::popcount(g.accepted);
    const auto left = static_cast<int>(end - at);
    const int stored = std::min(found, left);
    _mm512_mask_storeu_epi32(at, static_cast<__mmask16>((1u << stored) - 1), g.packed);
    at += stored;
    // The group that fills the last place: its state is that of the value filling it.
    if (found >= left) return kLaneJumps(NthSetBit(g.accepted, left - 1), state);
    state = kLaneJumps(kGroup - 1, state);
  }
}

}  // namespace

const SequenceKernels kWideSequences = {WideSequence<10>, WideSequence<100>, WideSequence<1000>, WideSequence<10000>,
                                        WideSequence<kUnreduced>};

}  // namespace gep

#else

namespace gep {

const SequenceKernels kWideSequences = {};

}  // namespace gep

#endif
