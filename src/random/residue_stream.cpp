#include "random/residue_stream.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "random/raw_lanes.hpp"

namespace gep {
namespace {

constexpr std::uint8_t kNever = 0xFF;

// Four raw values from each state and only the state four steps on carried:
// the multiplications of the four overlap rather than wait on one another.
void FillInterleaved(std::uint32_t state, std::uint8_t* out, int count) {
  constexpr int kGroup = 4;
  for (int i = 0; i < count; i += kGroup) {
    for (int k = 0; k < kGroup; ++k) out[i + k] = static_cast<std::uint8_t>(RawValue(kLaneJumps(k, state)) % 100);
    state = kLaneJumps(kGroup - 1, state);
  }
}

// Eight residues to a word at once: with every byte below 128, adding
// 127 - hi sets a byte's top bit when it is above hi, adding 128 - lo when it
// is at least lo, and no sum carries into the next byte.
void MarkInterleaved(const std::uint8_t* residues, int count, int lo, int hi, std::uint64_t* bits) {
  constexpr std::uint64_t kBytes = 0x0101010101010101u, kTops = 0x8080808080808080u;
  constexpr std::uint64_t kGather = 0x0102040810204080u;  // the low bit of byte k to bit 56 + k
  const std::uint64_t aboveHi = kBytes * static_cast<std::uint64_t>(127 - hi);
  const std::uint64_t atLeastLo = kBytes * static_cast<std::uint64_t>(128 - lo);
  for (int w = 0; w < count / 64; ++w) {
    std::uint64_t word = 0;
    for (int k = 0; k < 8; ++k) {
      std::uint64_t eight;
      std::memcpy(&eight, residues + 64 * w + 8 * k, sizeof eight);
      const std::uint64_t inside = (eight + atLeastLo) & ~(eight + aboveHi) & kTops;
      word |= ((inside >> 7) * kGather >> 56) << (8 * k);
    }
    bits[w] = word;
  }
}

// The first accepted index from `from` on, or `end` when there is none: for
// an interval that has no bits.
int ScanOneAtATime(const std::uint8_t* residues, int from, int end, int lo, int hi, int excluded) {
  for (int i = from; i < end; ++i)
    if (residues[i] >= lo && residues[i] <= hi && residues[i] != excluded) return i;
  return end;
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
  for (int i = 0; i < count; i += kRawLanes) {
    __m256i raw[4];
    for (int p = 0; p < 4; ++p) {
      raw[p] = RawOfStates(states[p]);
      states[p] = _mm256_add_epi32(_mm256_mullo_epi32(states[p], stepMultiplier), stepIncrement);
    }
    const __m256i low = Reduce(PackInOrder(raw[0], raw[1]), kMod100);
    const __m256i high = Reduce(PackInOrder(raw[2], raw[3]), kMod100);
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
  }
}

// A bit for each of 32 residues, set when it lies in [lo, lo + width].
__attribute__((target("avx2"))) std::uint64_t InsideBits(const std::uint8_t* residues, __m256i low, __m256i width) {
  const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(residues));
  const __m256i inside = _mm256_cmpeq_epi8(_mm256_subs_epu8(_mm256_sub_epi8(r, low), width), _mm256_setzero_si256());
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(inside));
}

__attribute__((target("avx2"))) void MarkVector(const std::uint8_t* residues, int count, int lo, int hi,
                                                std::uint64_t* bits) {
  const __m256i low = _mm256_set1_epi8(static_cast<char>(lo));
  const __m256i width = _mm256_set1_epi8(static_cast<char>(hi - lo));
  for (int w = 0; w < count / 64; ++w)
    bits[w] = InsideBits(residues + 64 * w, low, width) | InsideBits(residues + 64 * w + 32, low, width) << 32;
}
#endif

}  // namespace

ResidueStream::ResidueStream(SharedRandomSource& random, const CpuFeatures& use)
    : state_(random.State()), base_(state_), vector_(use.avx2) {
  keys_.fill(kNoInterval);
  residues_.fill(kNever);
  Fill();
}

ResidueStream::~ResidueStream() { state_ = JumpOver(static_cast<std::uint32_t>(taken_))(base_); }

void ResidueStream::Fill() {
#if defined(__x86_64__)
  if (vector_)
    FillVector(base_, residues_.data(), kBlock);
  else
#endif
    FillInterleaved(base_, residues_.data(), kBlock);
  for (int slot = 0; slot < kSlots; ++slot)
    if (keys_[static_cast<std::size_t>(slot)] != kNoInterval) MarkAccepted(slot);
}

void ResidueStream::MarkAccepted(int slot) {
  const std::uint64_t key = keys_[static_cast<std::size_t>(slot)];
  const auto lo = static_cast<int>(key >> 32), hi = static_cast<int>(key & 0xFFFFFFFFu);
  std::uint64_t* bits = accepted_[static_cast<std::size_t>(slot)].data();
#if defined(__x86_64__)
  if (vector_) return MarkVector(residues_.data(), kBlock, lo, hi, bits);
#endif
  MarkInterleaved(residues_.data(), kBlock, lo, hi, bits);
}

int ResidueStream::SlotOf(int lo, int hi) {
  if (lo < 0 || lo > hi || hi < 10 || hi > 99) std::abort();  // not a draw modulo 100
  // The first intervals seen get bits, from this block on.
  const std::uint64_t key = KeyOf(lo, hi);
  auto slot = std::find(keys_.begin(), keys_.end(), key);
  if (slot == keys_.end()) {
    slot = std::find(keys_.begin(), keys_.end(), kNoInterval);
    if (slot == keys_.end()) return kNoSlot;
    *slot = key;
    MarkAccepted(static_cast<int>(slot - keys_.begin()));
  }
  return static_cast<int>(slot - keys_.begin());
}

int ResidueStream::DrawOtherThanSlowly(int lo, int hi, int excluded) {
  if (lo < 0 || lo > hi || hi < 10 || hi > 99 || (lo == hi && hi == excluded)) std::abort();  // never ends
  const int slot = SlotOf(lo, hi);
  for (;;) {
    const int at = slot != kNoSlot ? NextAccepted(accepted_[static_cast<std::size_t>(slot)], taken_, excluded)
                                   : ScanOneAtATime(residues_.data(), taken_, kBlock, lo, hi, excluded);
    if (at < kBlock) {
      taken_ = at + 1;
      return residues_[static_cast<std::size_t>(at)];
    }
    // Every value left in the block was rejected: the next block follows it.
    base_ = JumpOver(kBlock)(base_);
    taken_ = 0;
    Fill();
  }
}

int ResidueStream::NextAccepted(const AcceptedBits& bits, int from, int excluded) const {
  for (int word = from / kWordBits; word < kWords; ++word) {
    // Below `from`, in its word, the values are used up.
    std::uint64_t ahead = bits[static_cast<std::size_t>(word)];
    if (word == from / kWordBits) ahead &= ~std::uint64_t{0} << (from % kWordBits);
    for (; ahead != 0; ahead &= ahead - 1) {
      const int at = word * kWordBits + std::countr_zero(ahead);
      if (residues_[static_cast<std::size_t>(at)] != excluded) return at;
    }
  }
  return kBlock;
}

}  // namespace gep
