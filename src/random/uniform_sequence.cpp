#include "random/uniform_sequence.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "base/pack_lanes.hpp"
#include "random/raw_lanes.hpp"

namespace gep {
namespace {

using SequenceKernel = std::uint32_t (*)(std::uint32_t, std::uint32_t, std::uint32_t, std::span<int>);

constexpr int kUnreduced = 32768;  // the modulus that leaves raw values as they are

template <int M>
std::uint32_t Reduced(std::uint32_t state) {
  return M == kUnreduced ? RawValue(state) : RawValue(state) % static_cast<std::uint32_t>(M);
}

// One step after another would wait on each multiplication of the chain: four
// raw values are worked out from one state instead, and only the state four
// steps on is carried. A group runs only while it cannot go past the last
// place: when it fills it, its last value is the last one kept.
template <int M>
std::uint32_t InterleavedSequence(std::uint32_t state, std::uint32_t low, std::uint32_t width, std::span<int> out) {
  constexpr int kGroup = 4;
  std::size_t count = 0;
  const std::size_t size = out.size();
  while (size - count >= kGroup) {
    std::array<std::uint32_t, kGroup> reduced;
    for (int k = 0; k < kGroup; ++k) reduced[static_cast<std::size_t>(k)] = Reduced<M>(kLaneJumps(k, state));
    // Every value is written at the next free place and kept only when accepted.
    for (const std::uint32_t r : reduced) {
      out[count] = static_cast<int>(r);
      count += r - low <= width;
    }
    state = kLaneJumps(kGroup - 1, state);
  }
  while (count < size) {
    state = Advance(state);
    const std::uint32_t r = Reduced<M>(state);
    out[count] = static_cast<int>(r);
    count += r - low <= width;
  }
  return state;
}

#if defined(__x86_64__)
// The residues of the sixteen raw values after a state, widened to 32 bits,
// and a bit for each accepted one.
struct Group {
  __m256i first, second;  // lanes 0..7 and 8..15
  unsigned accepted;
};

// The interval's test, reduced - low <= width unsigned, is one signed
// comparison with both sides moved down by 0x8000: limit > reduced - shift.
struct Bounds {
  __m256i shift, limit;
};

__attribute__((target("avx2"))) Bounds BoundsOf(std::uint32_t low, std::uint32_t width) {
  return {_mm256_set1_epi16(static_cast<short>(low + 0x8000u)),
          _mm256_set1_epi16(static_cast<short>(static_cast<int>(width) - 0x7FFF))};
}

template <int M>
__attribute__((target("avx2"))) Group DrawGroup(std::uint32_t state, const Bounds& bounds) {
  constexpr Division kDivision = DivisionFor(M);
  const __m256i base = _mm256_set1_epi32(static_cast<int>(state));
  const __m256i reduced = Reduce(RawOfStatesInOrder(LaneStates(base, 0), LaneStates(base, 1)), kDivision);
  const __m256i inside = _mm256_cmpgt_epi16(bounds.limit, _mm256_sub_epi16(reduced, bounds.shift));
  // Narrowed to bytes, each 128-bit half holds its eight lanes twice over:
  // the first copy of each half brought together.
  const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packs_epi16(inside, inside), 0xD8);
  return {_mm256_cvtepu16_epi32(_mm256_castsi256_si128(reduced)),
          _mm256_cvtepu16_epi32(_mm256_extracti128_si256(reduced, 1)),
          static_cast<unsigned>(_mm256_movemask_epi8(bytes)) & 0xFFFFu};
}

// Writes the accepted ones of eight residues to `out` on, in order, and
// returns how many there are; all eight places are written.
__attribute__((target("avx2,popcnt"))) int StoreAccepted(__m256i residues, unsigned accepted, int* out) {
  const __m256i order =
      _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPackLanes[accepted].data())));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permutevar8x32_epi32(residues, order));
  return std::popcount(accepted);
}

// The lane of the set bit that has `below` set bits below it.
int NthSetBit(unsigned mask, int below) {
  for (; below > 0; --below) mask &= mask - 1;
  return std::countr_zero(mask);
}

// Sixteen raw values at a time, the accepted ones packed to the front. Only
// the scalar state moves from group to group, so groups overlap.
template <int M>
__attribute__((target("avx2,popcnt"))) std::uint32_t VectorSequence(std::uint32_t state, std::uint32_t low,
                                                                    std::uint32_t width, std::span<int> out) {
  constexpr int kGroup = 16;
  const Bounds bounds = BoundsOf(low, width);
  int* at = out.data();
  int* const end = at + out.size();
  // A group writes sixteen places; it goes straight to `out` while it cannot
  // go past the end. When it fills the last place, its last lane is the last
  // value kept and the state after the group its state.
  while (end - at >= kGroup) {
    const Group g = DrawGroup<M>(state, bounds);
    at += StoreAccepted(g.first, g.accepted & 0xFFu, at);
    at += StoreAccepted(g.second, g.accepted >> 8, at);
    state = kLaneJumps(kGroup - 1, state);
  }
  const auto left = static_cast<int>(end - at);
  if (left == 0) return state;
  // The last places: through a buffer with room for a whole group past them,
  // until a group holds the value that fills the last one.
  alignas(32) std::array<int, 2 * kGroup> pending;
  int have = 0;
  for (;;) {
    const Group g = DrawGroup<M>(state, bounds);
    const int before = have;
    have += StoreAccepted(g.first, g.accepted & 0xFFu, pending.data() + have);
    have += StoreAccepted(g.second, g.accepted >> 8, pending.data() + have);
    if (have >= left) {
      std::copy_n(pending.begin(), left, at);
      return kLaneJumps(NthSetBit(g.accepted, left - 1 - before), state);
    }
    state = kLaneJumps(kGroup - 1, state);
  }
}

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
#endif

template <int M>
SequenceKernel KernelFor(bool vector, bool wide) {
#if defined(__x86_64__)
  if (wide) return WideSequence<M>;
  if (vector) return VectorSequence<M>;
#else
  (void)vector;
  (void)wide;
#endif
  return InterleavedSequence<M>;
}

// One kernel for each modulus, in the order 10, 100, 1000, 10000, 32768.
using Kernels = std::array<SequenceKernel, 5>;

Kernels KernelsFor(const CpuFeatures& use) {
  const bool vector = use.avx2 && use.popcnt;
  const bool wide = use.avx512 && use.popcnt;
  return {KernelFor<10>(vector, wide), KernelFor<100>(vector, wide), KernelFor<1000>(vector, wide),
          KernelFor<10000>(vector, wide), KernelFor<kUnreduced>(vector, wide)};
}

std::uint32_t Run(const Kernels& kernels, std::uint32_t state, int modulus, std::uint32_t low, std::uint32_t width,
                  std::span<int> out) {
  // Residues have 15 bits; so must the interval, for the vector comparison.
  if (low > 0x7FFFu || width > 0x7FFFu - low) std::abort();
  switch (modulus) {
    case 10: return kernels[0](state, low, width, out);
    case 100: return kernels[1](state, low, width, out);
    case 1000: return kernels[2](state, low, width, out);
    case 10000: return kernels[3](state, low, width, out);
    case kUnreduced: return kernels[4](state, low, width, out);
    default: std::abort();
  }
}

}  // namespace

std::uint32_t DrawAcceptedSequence(std::uint32_t state, int modulus, std::uint32_t low, std::uint32_t width,
                                   std::span<int> out, const CpuFeatures& use) {
  return Run(KernelsFor(use), state, modulus, low, width, out);
}

std::uint32_t DrawAcceptedSequence(std::uint32_t state, int modulus, std::uint32_t low, std::uint32_t width,
                                   std::span<int> out) {
  // The choice is made once, not at every call.
  static const Kernels kernels = KernelsFor(UsedCpuFeatures());
  return Run(kernels, state, modulus, low, width, out);
}

}  // namespace gep
