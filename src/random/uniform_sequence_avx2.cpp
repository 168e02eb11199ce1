// The accepted sequences with AVX2. Built for it on x86-64 only; elsewhere
// the kernel table never picks them.
#include "random/uniform_sequence_kernels.hpp"

#if defined(__x86_64__)
#include <algorithm>
#include <array>
#include <bit>

#include "base/pack_lanes.hpp"
#include "random/raw_lanes_avx.hpp"

namespace gep {
namespace {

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

}  // namespace

const SequenceKernels kVectorSequences = {VectorSequence<10>, VectorSequence<100>, VectorSequence<1000>,
                                          VectorSequence<10000>, VectorSequence<kUnreduced>};

}  // namespace gep

#else

namespace gep {

const SequenceKernels kVectorSequences = {};

}  // namespace gep

#endif
