// The residue stream's kernels with AVX-512. Built for it on x86-64 only;
// elsewhere the kernel table never picks them.
#include <cstdlib>

#include "random/residue_stream_kernels.hpp"

#if defined(__x86_64__)
#include "random/raw_lanes_avx.hpp"

namespace gep {

namespace {

// Word j of the pairs of 16-bit halves: the high half of state j of two
// vectors of sixteen, in order.
alignas(64) constexpr std::array<std::uint16_t, 32> kHighHalves = [] {
  std::array<std::uint16_t, 32> index{};
  for (std::size_t j = 0; j < index.size(); ++j) index[j] = static_cast<std::uint16_t>(2 * j + 1);
  return index;
}();

}  // namespace

// Sixty-four values a round: the high halves of two vectors of states come in
// order from one permutation, with no shifts or packing of 32-bit lanes.
__attribute__((target(GEP_AVX512_TARGET))) void FillResiduesAvx512(std::uint32_t base, std::uint8_t* out, int count) {
  constexpr Division kMod100 = DivisionFor(100);
  const __m512i b = _mm512_set1_epi32(static_cast<int>(base));
  const Jump half = JumpOver(kRawLanes);
  const __m512i halfMultiplier = _mm512_set1_epi32(static_cast<int>(half.multiplier));
  const __m512i halfIncrement = _mm512_set1_epi32(static_cast<int>(half.increment));
  __m512i states[4];  // lanes 0..15, 16..31, 32..47, 48..63
  for (int p = 0; p < 2; ++p) {
    states[p] = WideLaneStates(b, p);
    states[p + 2] = _mm512_add_epi32(_mm512_mullo_epi32(states[p], halfMultiplier), halfIncrement);
  }
  const Jump step = JumpOver(2 * kRawLanes);
  const __m512i stepMultiplier = _mm512_set1_epi32(static_cast<int>(step.multiplier));
  const __m512i stepIncrement = _mm512_set1_epi32(static_cast<int>(step.increment));
  const __m512i highHalves = _mm512_load_si512(kHighHalves.data());
  const __m512i rawMask = _mm512_set1_epi16(0x7FFF);
  // packus_epi16 interleaves the two inputs by 128-bit lanes: the quarters back in order.
  const __m512i quarters = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
  for (int i = 0; i < count; i += 2 * kRawLanes) {
    __m512i reduced[2];
    for (int h = 0; h < 2; ++h)
      reduced[h] = WideReduce(
          _mm512_and_si512(_mm512_permutex2var_epi16(states[2 * h], highHalves, states[2 * h + 1]), rawMask), kMod100);
    for (__m512i& s : states) s = _mm512_add_epi32(_mm512_mullo_epi32(s, stepMultiplier), stepIncrement);
    const __m512i packed = _mm512_packus_epi16(reduced[0], reduced[1]);
    // Two sources, the same: the one-source form trips a false uninitialized warning in GCC 12.
    const __m512i bytes = _mm512_permutex2var_epi64(packed, quarters, packed);
    _mm512_storeu_si512(out + i, bytes);
  }
}

// As MarkResiduesAvx2, 64 residues a step, the comparisons giving the bits at once.
__attribute__((target(GEP_AVX512_TARGET))) void MarkResiduesAvx512(const std::uint8_t* residues, int count,
                                                                   DrawRange range, const std::uint8_t* set,
                                                                   std::uint64_t* bits) {
  if (!ResidueStream::ByTens(range)) {
    const __m512i low = _mm512_set1_epi8(static_cast<char>(range.lo));
    const __m512i width = _mm512_set1_epi8(static_cast<char>(range.hi - range.lo));
    for (int w = 0; w < count / 64; ++w)
      bits[w] = _mm512_cmple_epu8_mask(_mm512_sub_epi8(_mm512_loadu_si512(residues + 64 * w), low), width);
    return;
  }
  // Masked with every lane, as the plain broadcast trips a false uninitialized warning in GCC 12.
  const __m512i sets = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(set)));
  // The bit values 1, 2, .. 128 in bytes 0..7 of every 128-bit lane.
  const __m512i bitOf = _mm512_set4_epi32(0, 0, static_cast<int>(0x80402010u), 0x08040201);
  const __m512i byteMask = _mm512_set1_epi8(0x1F), bitMask = _mm512_set1_epi8(7);
  for (int w = 0; w < count / 64; ++w) {
    const __m512i r = _mm512_loadu_si512(residues + 64 * w);
    const __m512i byte = _mm512_and_si512(_mm512_srli_epi16(r, 3), byteMask);
    const __m512i bit = _mm512_shuffle_epi8(bitOf, _mm512_and_si512(r, bitMask));
    bits[w] = _mm512_test_epi8_mask(_mm512_shuffle_epi8(sets, byte), bit);
  }
}

}  // namespace gep

#else

namespace gep {

void FillResiduesAvx512(std::uint32_t, std::uint8_t*, int) { std::abort(); }

void MarkResiduesAvx512(const std::uint8_t*, int, DrawRange, const std::uint8_t*, std::uint64_t*) { std::abort(); }

}  // namespace gep

#endif
