// Byte k of a 256-bit vector becomes the sum of bytes 0..k: shifts within
// each 128-bit half, then the lower half's total added to the upper. The
// vector kernels that count or add along a gene share it.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

namespace gep {

__attribute__((target("avx2"), always_inline)) inline __m256i InclusiveSums(__m256i x) {
  x = _mm256_add_epi8(x, _mm256_slli_si256(x, 1));
  x = _mm256_add_epi8(x, _mm256_slli_si256(x, 2));
  x = _mm256_add_epi8(x, _mm256_slli_si256(x, 4));
  x = _mm256_add_epi8(x, _mm256_slli_si256(x, 8));
  const __m256i lowerTotal = _mm256_shuffle_epi8(_mm256_permute2x128_si256(x, x, 0x08), _mm256_set1_epi8(15));
  return _mm256_add_epi8(x, lowerTotal);
}

}  // namespace gep
#endif
