// The residue stream's kernels with AVX2. Built for it on x86-64 only;
// elsewhere the kernel table never picks them.
#include <cstdlib>

#include "random/residue_stream_kernels.hpp"

#if defined(__x86_64__)
#include "random/raw_lanes_avx.hpp"

namespace gep {

__attribute__((target("avx2"))) void FillResiduesAvx2(std::uint32_t base, std::uint8_t* out, int count) {
  constexpr Division kMod100 = DivisionFor(100);
  __m256i states[4];  // plain arrays: std::array drops the vector type's alignment attribute
  const __m256i b = _mm256_set1_epi32(static_cast<int>(base));
  for (int p = 0; p < 4; ++p) states[p] = LaneStates(b, p);
  const Jump step = JumpOver(kRawLanes);
  const __m256i stepMultiplier = _mm256_set1_epi32(static_cast<int>(step.multiplier));
  const __m256i stepIncrement = _mm256_set1_epi32(static_cast<int>(step.increment));
  // The lanes are put in order once, after both packings: these interleave
  // their inputs by 128-bit halves, leaving in dword d the four values of
  // states[d % 4] from lane 4 * (d / 4) on.
  const __m256i inOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  for (int i = 0; i < count; i += kRawLanes) {
    const __m256i first = Reduce(PackedRawOfStates(states[0], states[1]), kMod100);
    const __m256i second = Reduce(PackedRawOfStates(states[2], states[3]), kMod100);
    for (__m256i& s : states) s = _mm256_add_epi32(_mm256_mullo_epi32(s, stepMultiplier), stepIncrement);
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(first, second), inOrder);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
  }
}

namespace {

// A bit for each of 32 residues, set when r - lo, as a byte, is at most the
// range's width: compared signed, both sides moved down by 128, in one
// operation, `shift` being 128 - lo and `limit` width - 127.
__attribute__((target("avx2"))) std::uint64_t InsideBits(const std::uint8_t* residues, __m256i shift, __m256i limit) {
  const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(residues));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(limit, _mm256_add_epi8(r, shift))));
}

// A bit for each of 32 residues, set when the set holds it: the byte of the
// set that holds residue r is byte r / 8, found by a shuffle of the set's
// first sixteen bytes (kNever's byte, 31, takes byte 15, which is clear); its
// bit by a shuffle of the eight bit values.
__attribute__((target("avx2"))) std::uint64_t HeldBits(const std::uint8_t* residues, __m256i set, __m256i bitOf) {
  const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(residues));
  const __m256i byte = _mm256_and_si256(_mm256_srli_epi16(r, 3), _mm256_set1_epi8(0x1F));
  const __m256i bit = _mm256_shuffle_epi8(bitOf, _mm256_and_si256(r, _mm256_set1_epi8(7)));
  const __m256i held = _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(set, byte), bit), bit);
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(held));
}

}  // namespace

// A range modulo 100 is one run of residues, tested by two operations; one
// modulo 10 is a run in every ten, looked up in its set.
__attribute__((target("avx2"))) void MarkResiduesAvx2(const std::uint8_t* residues, int count, DrawRange range,
                                                      const std::uint8_t* set, std::uint64_t* bits) {
  if (!ResidueStream::ByTens(range)) {
    const __m256i shift = _mm256_set1_epi8(static_cast<char>(128 - range.lo));
    const __m256i limit = _mm256_set1_epi8(static_cast<char>(range.hi - range.lo - 127));
    for (int w = 0; w < count / 64; ++w)
      bits[w] = InsideBits(residues + 64 * w, shift, limit) | InsideBits(residues + 64 * w + 32, shift, limit) << 32;
    return;
  }
  const __m256i sets = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(set)));
  const __m256i bitOf = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                         1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
  for (int w = 0; w < count / 64; ++w)
    bits[w] = HeldBits(residues + 64 * w, sets, bitOf) | HeldBits(residues + 64 * w + 32, sets, bitOf) << 32;
}

}  // namespace gep

#else

namespace gep {

void FillResiduesAvx2(std::uint32_t, std::uint8_t*, int) { std::abort(); }

void MarkResiduesAvx2(const std::uint8_t*, int, DrawRange, const std::uint8_t*, std::uint64_t*) { std::abort(); }

}  // namespace gep

#endif
