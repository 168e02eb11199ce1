#include "random/residue_stream.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "random/raw_lanes.hpp"

namespace gep {
namespace {

// Where the stream ends or moves to its next block, the jump over the values
// taken is looked up.
constexpr const auto& kJumpOver = kJumpsUpTo<ResidueStream::kMaxBlock>;

// Four raw values from each state and only the state four steps on carried:
// the multiplications of the four overlap rather than wait on one another.
void FillInterleaved(std::uint32_t state, std::uint8_t* out, int count) {
  constexpr int kGroup = 4;
  for (int i = 0; i < count; i += kGroup) {
    for (int k = 0; k < kGroup; ++k) out[i + k] = static_cast<std::uint8_t>(RawValue(kLaneJumps(k, state)) % 100);
    state = kLaneJumps(kGroup - 1, state);
  }
}

// Residues 0..99 with their last two digits (modulo 100), or their last
// digit (modulo 10), in [lo, hi], as bits 0..99 of two words: the run of bits
// lo..hi, or that run in every ten, the tens apart by 10 bits.
std::array<std::uint64_t, 2> ResidueBits(int lo, int hi, int modulus) {
  const auto bits = [](int first, int last) {
    return first > 63 || last < first ? 0
                                      : (~std::uint64_t{0} >> (63 - std::min(last, 63))) & (~std::uint64_t{0} << first);
  };
  if (modulus == 100) return {bits(lo, hi), bits(std::max(lo, 64) - 64, hi - 64)};
  // The run in tens 0..6 lies in the first word, the seventh's last bits
  // crossing into the second; tens 6..9 start at bits 60, 70, 80, 90, that is
  // 4 bits before the second word and 6, 16, 26 into it.
  const std::uint64_t run = bits(lo, hi);
  constexpr std::uint64_t kTens = 1 | 1ull << 10 | 1ull << 20 | 1ull << 30 | 1ull << 40 | 1ull << 50 | 1ull << 60;
  return {run * kTens, (run >> 4) | run * (1ull << 6 | 1ull << 16 | 1ull << 26)};
}

// A word of bits for 64 residues, each looked up in the set.
void MarkOneAtATime(const std::uint8_t* residues, int count, const std::uint8_t* set, std::uint64_t* bits) {
  for (int w = 0; w < count / 64; ++w) {
    std::uint64_t word = 0;
    for (int k = 0; k < 64; ++k) {
      const unsigned r = residues[64 * w + k];
      word |= std::uint64_t{(set[r / 8 % 32] >> (r % 8)) & 1u} << k;
    }
    bits[w] = word;
  }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void FillVector(std::uint32_t base, std::uint8_t* out, int count) {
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

// A range modulo 100 is one run of residues, tested by two operations; one
// modulo 10 is a run in every ten, looked up in its set.
__attribute__((target("avx2"))) void MarkVector(const std::uint8_t* residues, int count, DrawRange range,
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

// Word j of the pairs of 16-bit halves: the high half of state j of two
// vectors of sixteen, in order.
alignas(64) constexpr std::array<std::uint16_t, 32> kHighHalves = [] {
  std::array<std::uint16_t, 32> index{};
  for (std::size_t j = 0; j < index.size(); ++j) index[j] = static_cast<std::uint16_t>(2 * j + 1);
  return index;
}();

// Sixty-four values a round: the high halves of two vectors of states come in
// order from one permutation, with no shifts or packing of 32-bit lanes.
__attribute__((target(GEP_AVX512_TARGET))) void FillWide(std::uint32_t base, std::uint8_t* out, int count) {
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

// As MarkVector, 64 residues a step, the comparisons giving the bits at once.
__attribute__((target(GEP_AVX512_TARGET))) void MarkWide(const std::uint8_t* residues, int count, DrawRange range,
                                                         const std::uint8_t* set, std::uint64_t* bits) {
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
#endif

}  // namespace

ResidueStream::ResidueStream(SharedRandomSource& random, const CpuFeatures& use, int block)
    : state_(random.State()), base_(state_), vector_(use.avx2), wide_(use.avx512), block_(block) {
  if (block_ <= 0 || block_ > kMaxBlock || block_ % kWordBits != 0) std::abort();
  // Every block fills the places before its end; the draws look no further
  // than a word past it, and never accept what they find there.
  std::fill_n(residues_.begin() + block_, kPadding, kNever);
  Fill();
}

ResidueStream::~ResidueStream() { state_ = kJumpOver[static_cast<std::size_t>(taken_)](base_); }

void ResidueStream::Fill() {
#if defined(__x86_64__)
  if (wide_) FillWide(base_, residues_.data(), block_);
  else if (vector_) FillVector(base_, residues_.data(), block_);
  else
#endif
    FillInterleaved(base_, residues_.data(), block_);
  for (int slot = 0; slot < slotsUsed_; ++slot) MarkAccepted(slot);
}

void ResidueStream::MarkAccepted(int slot) {
  const std::uint8_t* set = sets_[static_cast<std::size_t>(slot)].data();
  std::uint64_t* bits = accepted_[static_cast<std::size_t>(slot)].data();
#if defined(__x86_64__)
  if (wide_) return MarkWide(residues_.data(), block_, ranges_[static_cast<std::size_t>(slot)], set, bits);
  if (vector_) return MarkVector(residues_.data(), block_, ranges_[static_cast<std::size_t>(slot)], set, bits);
#endif
  MarkOneAtATime(residues_.data(), block_, set, bits);
}

int ResidueStream::SlotOf(int lo, int hi) {
  if (lo < 0 || lo > hi || hi > 99) std::abort();  // not a draw below 100, or one that never ends
  const DrawRange range{lo, hi};
  // At most four ranges: a plain loop costs less than std::find's unrolled search.
  for (int slot = 0; slot < slotsUsed_; ++slot)
    if (ranges_[static_cast<std::size_t>(slot)] == range) return slot;
  if (slotsUsed_ == kSlots) return kNoSlot;
  const auto s = static_cast<std::size_t>(slotsUsed_++);
  ranges_[s] = range;
  drawn_[s] = kDrawn[ByTens(range) ? 1 : 0].data();
  const std::array<std::uint64_t, 2> words = ResidueBits(lo, hi, ByTens(range) ? 10 : 100);
  std::memcpy(sets_[s].data(), words.data(), sizeof words);
  std::fill(sets_[s].begin() + sizeof words, sets_[s].end(), std::uint8_t{0});
  accepted_[s][static_cast<std::size_t>(block_ / kWordBits)] = 0;  // the word after the block, which no block marks
  MarkAccepted(static_cast<int>(s));
  return static_cast<int>(s);
}

int ResidueStream::DrawOtherThan(int lo, int hi, int excluded) {
  if (lo < 0 || lo > hi || hi < 10 || hi > 99 || (lo == hi && hi == excluded)) std::abort();  // never ends
  const int slot = SlotOf(lo, hi);
  if (slot != kNoSlot) return DrawOtherThanIn(slot, excluded, taken_);
  for (;;) {
    for (int at = taken_; at < block_; ++at) {
      const int r = residues_[static_cast<std::size_t>(at)];
      if (r >= lo && r <= hi && r != excluded) {
        taken_ = at + 1;
        return r;
      }
    }
    // Every value left in the block was rejected: the next block follows it.
    NextBlock();
  }
}

int ResidueStream::NextResidue(int slot, int excluded) {
  for (;;) {
    const int at = NextAccepted(accepted_[static_cast<std::size_t>(slot)], taken_, excluded);
    if (at < block_) {
      taken_ = at + 1;
      return residues_[static_cast<std::size_t>(at)];
    }
    NextBlock();
  }
}

void ResidueStream::NextBlock() {
  base_ = kJumpOver[static_cast<std::size_t>(block_)](base_);
  taken_ = 0;
  Fill();
}

int ResidueStream::NextAccepted(const AcceptedBits& bits, int from, int excluded) const {
  for (int word = from / kWordBits; word < block_ / kWordBits; ++word) {
    // Below `from`, in its word, the values are used up.
    std::uint64_t ahead = bits[static_cast<std::size_t>(word)];
    if (word == from / kWordBits) ahead &= ~std::uint64_t{0} << (from % kWordBits);
    for (; ahead != 0; ahead &= ahead - 1) {
      const int at = word * kWordBits + std::countr_zero(ahead);
      if (residues_[static_cast<std::size_t>(at)] != excluded) return at;
    }
  }
  return block_;
}

}  // namespace gep
