#include "random/skip_ahead.hpp"

#include "random/generator.hpp"

#include <array>
#include <bit>
#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace gep {
namespace {

constexpr int kLanes = 32;

// Entry k jumps k + 1 steps.
constexpr std::array<Jump, kLanes> kJumps = [] {
  std::array<Jump, kLanes> jumps{};
  for (int k = 0; k < kLanes; ++k) jumps[k] = JumpOver(static_cast<std::uint32_t>(k + 1));
  return jumps;
}();

// The same, split for loading eight lanes at a time.
alignas(32) constexpr std::array<std::uint32_t, kLanes> kLaneMultipliers = [] {
  std::array<std::uint32_t, kLanes> m{};
  for (int k = 0; k < kLanes; ++k) m[k] = kJumps[k].multiplier;
  return m;
}();
alignas(32) constexpr std::array<std::uint32_t, kLanes> kLaneIncrements = [] {
  std::array<std::uint32_t, kLanes> c{};
  for (int k = 0; k < kLanes; ++k) c[k] = kJumps[k].increment;
  return c;
}();

// floor(r / modulus) == (r * magic) >> (16 + shift) for every raw value r, with
// a 16-bit magic so that one high-half multiplication of 16-bit lanes does it.
struct Division {
  std::uint16_t modulus, magic, shift;
};

constexpr Division DivisionFor(int modulus) {
  switch (modulus) {
    case 10: return {10, 26215, 2};
    case 100: return {100, 5243, 3};
    case 1000: return {1000, 33555, 9};
    case 10000: return {10000, 6711, 10};
    default: return {0, 0, 0};  // no reduction
  }
}

constexpr bool IsExact(int modulus) {
  const Division d = DivisionFor(modulus);
  for (std::uint32_t r = 0; r <= 0x7FFFu; ++r)
    if (((r * d.magic) >> (16 + d.shift)) != r / static_cast<std::uint32_t>(modulus)) return false;
  return true;
}
static_assert(IsExact(10) && IsExact(100) && IsExact(1000) && IsExact(10000));

#if defined(__x86_64__)
// The raw values of lanes 8 * part .. 8 * part + 7, as 32-bit lanes.
__attribute__((target("avx2"))) __m256i RawLanes(__m256i base, int part) {
  const auto* multipliers = reinterpret_cast<const __m256i*>(kLaneMultipliers.data()) + part;
  const auto* increments = reinterpret_cast<const __m256i*>(kLaneIncrements.data()) + part;
  const __m256i states =
      _mm256_add_epi32(_mm256_mullo_epi32(base, _mm256_load_si256(multipliers)), _mm256_load_si256(increments));
  return _mm256_srli_epi32(_mm256_slli_epi32(states, 1), 17);  // bits 16..30
}

// Sixteen raw values in lane order, as 16-bit lanes.
__attribute__((target("avx2"))) __m256i Pack(__m256i first, __m256i second) {
  return _mm256_permute4x64_epi64(_mm256_packus_epi32(first, second), 0xD8);
}

// Two mask bits per 16-bit lane, set for an accepted value.
__attribute__((target("avx2"))) std::uint32_t Accepted(__m256i raw, const Division& d, __m256i low,
                                                       __m256i width) {
  __m256i reduced = raw;
  if (d.modulus != 0) {
    const __m256i q = _mm256_srl_epi16(_mm256_mulhi_epu16(raw, _mm256_set1_epi16(static_cast<short>(d.magic))),
                                       _mm_cvtsi32_si128(d.shift));
    reduced = _mm256_sub_epi16(raw, _mm256_mullo_epi16(q, _mm256_set1_epi16(static_cast<short>(d.modulus))));
  }
  const __m256i above = _mm256_subs_epu16(_mm256_sub_epi16(reduced, low), width);
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(above, _mm256_setzero_si256())));
}
#endif

}  // namespace

std::uint32_t SkipToAcceptedSerial(std::uint32_t state, int modulus, std::uint32_t low, std::uint32_t width) {
  const Division d = DivisionFor(modulus);
  for (;;) {
    state = Advance(state);
    const std::uint32_t r = d.modulus == 0 ? RawValue(state) : RawValue(state) % d.modulus;
    if (r - low <= width) return state;
  }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) std::uint32_t SkipToAcceptedVector(std::uint32_t state, int modulus,
                                                                     std::uint32_t low, std::uint32_t width) {
  // Raw values and residues have 15 bits; so must the interval, for the
  // comparison in 16-bit lanes to be the same.
  if (low > 0x7FFFu || width > 0x7FFFu) return SkipToAcceptedSerial(state, modulus, low, width);
  const Division d = DivisionFor(modulus);
  const __m256i lowV = _mm256_set1_epi16(static_cast<short>(low));
  const __m256i widthV = _mm256_set1_epi16(static_cast<short>(width));
  for (;;) {
    // All 32 lanes are tested before looking: a branch per group of 16 would
    // be as unpredictable as one per raw value.
    const __m256i base = _mm256_set1_epi32(static_cast<int>(state));
    const std::uint64_t first = Accepted(Pack(RawLanes(base, 0), RawLanes(base, 1)), d, lowV, widthV);
    const std::uint64_t second = Accepted(Pack(RawLanes(base, 2), RawLanes(base, 3)), d, lowV, widthV);
    const std::uint64_t accepted = first | second << 32;
    if (accepted != 0) {
      return kJumps[static_cast<std::size_t>(std::countr_zero(accepted) / 2)](state);
    }
    state = kJumps[kLanes - 1](state);
  }
}

bool VectorSkipAvailable() { return __builtin_cpu_supports("avx2"); }
#else
std::uint32_t SkipToAcceptedVector(std::uint32_t state, int modulus, std::uint32_t low, std::uint32_t width) {
  return SkipToAcceptedSerial(state, modulus, low, width);
}

bool VectorSkipAvailable() { return false; }
#endif

std::uint32_t SkipToAccepted(std::uint32_t state, int modulus, std::uint32_t low, std::uint32_t width) {
  static const auto skip = VectorSkipAvailable() ? SkipToAcceptedVector : SkipToAcceptedSerial;
  return skip(state, modulus, low, width);
}

}  // namespace gep
