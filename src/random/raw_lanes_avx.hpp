// The vector pieces of the raw lanes, for the AVX2 and AVX-512 kernels of
// src/random only: include it from their files, never from a portable one.
#pragma once

#include "random/raw_lanes.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

namespace gep {

// The states of lanes 8 * part .. 8 * part + 7.
__attribute__((target("avx2"))) inline __m256i LaneStates(__m256i base, int part) {
  const auto* multipliers = reinterpret_cast<const __m256i*>(kLaneJumps.multipliers.data()) + part;
  const auto* increments = reinterpret_cast<const __m256i*>(kLaneJumps.increments.data()) + part;
  return _mm256_add_epi32(_mm256_mullo_epi32(base, _mm256_load_si256(multipliers)), _mm256_load_si256(increments));
}

// The raw values, bits 16..30, of two vectors of eight states as sixteen
// 16-bit lanes, interleaved by 128-bit halves as the packing leaves them
// (first's lanes 0..3, second's 0..3, first's 4..7, second's 4..7): the
// states' upper halves, which the packing keeps whole, their top bit cleared.
__attribute__((target("avx2"))) inline __m256i PackedRawOfStates(__m256i first, __m256i second) {
  return _mm256_and_si256(_mm256_packus_epi32(_mm256_srli_epi32(first, 16), _mm256_srli_epi32(second, 16)),
                          _mm256_set1_epi16(0x7FFF));
}

// The same in lane order.
__attribute__((target("avx2"))) inline __m256i RawOfStatesInOrder(__m256i first, __m256i second) {
  return _mm256_permute4x64_epi64(PackedRawOfStates(first, second), 0xD8);
}

// Each 16-bit raw value reduced modulo d.modulus (unchanged without one).
__attribute__((target("avx2"))) inline __m256i Reduce(__m256i raw, const Division& d) {
  if (d.modulus == 0) return raw;
  const __m256i q = _mm256_srl_epi16(_mm256_mulhi_epu16(raw, _mm256_set1_epi16(static_cast<short>(d.magic))),
                                     _mm_cvtsi32_si128(d.shift));
  // The modulus hidden from the compiler, which would turn the multiplication
  // by it into five shifts and additions.
  __m256i modulus = _mm256_set1_epi16(static_cast<short>(d.modulus));
  __asm__("" : "+x"(modulus));
  return _mm256_sub_epi16(raw, _mm256_mullo_epi16(q, modulus));
}

// The AVX-512 kernels' target: the features the AVX-512 kernels need (CpuFeatures::avx512).
#define GEP_AVX512_TARGET "avx512f,avx512bw,avx512vl,avx512dq"

// The states of lanes 16 * part .. 16 * part + 15.
__attribute__((target(GEP_AVX512_TARGET))) inline __m512i WideLaneStates(__m512i base, int part) {
  const __m512i multipliers = _mm512_loadu_si512(kLaneJumps.multipliers.data() + 16 * part);
  const __m512i increments = _mm512_loadu_si512(kLaneJumps.increments.data() + 16 * part);
  return _mm512_add_epi32(_mm512_mullo_epi32(base, multipliers), increments);
}

// Each 16-bit raw value reduced modulo d.modulus (unchanged without one). A
// 32-bit lane whose upper half is clear is reduced as well, its upper half
// staying clear.
__attribute__((target(GEP_AVX512_TARGET))) inline __m512i WideReduce(__m512i raw, const Division& d) {
  if (d.modulus == 0) return raw;
  const __m512i q = _mm512_srli_epi16(_mm512_mulhi_epu16(raw, _mm512_set1_epi16(static_cast<short>(d.magic))), d.shift);
  __m512i modulus = _mm512_set1_epi16(static_cast<short>(d.modulus));
  __asm__("" : "+v"(modulus));  // as in Reduce
  return _mm512_sub_epi16(raw, _mm512_mullo_epi16(q, modulus));
}

}  // namespace gep
#endif
