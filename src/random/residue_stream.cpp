#include "random/residue_stream.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "random/raw_lanes.hpp"
#include "random/residue_stream_kernels.hpp"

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

}  // namespace

ResidueStream::ResidueStream(SharedRandomSource& random, const Kernels& kernels, int block)
    : state_(random.State()), base_(state_), path_(kernels.residues), block_(block) {
  if (block_ <= 0 || block_ > kMaxBlock || block_ % kWordBits != 0) std::abort();
  // Every block fills the places before its end; the draws look no further
  // than a word past it, and never accept what they find there.
  std::fill_n(residues_.begin() + block_, kPadding, kNever);
  Fill();
}

ResidueStream::~ResidueStream() { state_ = kJumpOver[static_cast<std::size_t>(taken_)](base_); }

void ResidueStream::Fill() {
  switch (path_) {
    case KernelPath::kAvx512: FillResiduesAvx512(base_, residues_.data(), block_); break;
    case KernelPath::kAvx2: FillResiduesAvx2(base_, residues_.data(), block_); break;
    default: FillInterleaved(base_, residues_.data(), block_);
  }
  for (int slot = 0; slot < slotsUsed_; ++slot) MarkAccepted(slot);
}

void ResidueStream::MarkAccepted(int slot) {
  const std::uint8_t* set = sets_[static_cast<std::size_t>(slot)].data();
  std::uint64_t* bits = accepted_[static_cast<std::size_t>(slot)].data();
  const DrawRange range = ranges_[static_cast<std::size_t>(slot)];
  if (path_ == KernelPath::kAvx512) return MarkResiduesAvx512(residues_.data(), block_, range, set, bits);
  if (path_ == KernelPath::kAvx2) return MarkResiduesAvx2(residues_.data(), block_, range, set, bits);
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
