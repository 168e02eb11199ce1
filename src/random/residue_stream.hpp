// The generator's raw values reduced modulo 100, computed a block ahead of the
// draws that take them, for long series of draws below 100 that must each be
// made on the spot.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/cpu_features.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// Values are taken strictly in order, so every draw returns what drawing one
// raw value at a time returns. The generator is left, on destruction, at the
// state after the last value taken; draw nothing else from it meanwhile.
class ResidueStream {
 public:
  // Other features than the used ones are for tests that compare the paths.
  explicit ResidueStream(SharedRandomSource& random, const CpuFeatures& use = UsedCpuFeatures());
  ~ResidueStream();
  ResidueStream(const ResidueStream&) = delete;
  ResidueStream& operator=(const ResidueStream&) = delete;

  // Uniform(lo, hi, previous) for 0 <= lo <= hi and 10 <= hi <= 99 (the draws
  // Uniform makes modulo 100), drawn again while it returns `excluded`.
  // Inline: a call per draw would cost as much as the draw. The first two
  // accepted values among the next 57 or more are found in the interval's
  // bits, the second standing in for an excluded first; anything else,
  // including an interval not seen before, is left to DrawOtherThanSlowly.
  // Only the bits' load, a shift and a bit count lie between one draw's
  // position and the next.
  int DrawOtherThan(int lo, int hi, int excluded) { return DrawOtherThan(lo, hi, excluded, taken_); }

  // The same, for a loop that keeps the count of values taken in a local
  // variable (from Taken(), given back with Take() before anything else is
  // drawn): a store through the loop's byte-wide codes may change any member
  // as far as the compiler knows, and the count, which each draw's position
  // depends on, would go through memory from one draw to the next.
  int Taken() const { return taken_; }
  void Take(int taken) { taken_ = taken; }
  int DrawOtherThan(int lo, int hi, int excluded, int& taken) {
    // The first slot when it holds the interval, else the second, which an
    // interval not seen before does not match either.
    static_assert(kSlots == 2);
    const std::uint64_t key = KeyOf(lo, hi);
    const int slot = keys_[0] == key ? 0 : 1;
    if (keys_[slot] != key) return DrawSlowly(lo, hi, excluded, taken);
    return DrawOtherThanIn(slot, excluded, taken);
  }

  // A long series of draws from a few intervals names each by its slot,
  // found once: no interval to look up at every draw. kNoSlot when the slots
  // hold other intervals; draw from it with DrawOtherThan then.
  static constexpr int kNoSlot = -1;
  int SlotOf(int lo, int hi);
  int DrawOtherThanIn(int slot, int excluded, int& taken) {
    const std::uint64_t window = WindowAt(accepted_[static_cast<std::size_t>(slot)], taken);
    const int first = taken + std::countr_zero(window);
    const int second = taken + std::countr_zero(window & (window - 1));
    // A branch rather than a select: mispredicted at an excluded first value,
    // one tail draw in seven, but it keeps the residue's load off the chain
    // from one draw's position to the next.
    const int at = residues_[static_cast<std::size_t>(first)] == excluded ? second : first;
    if (at - taken >= kWordBits || residues_[static_cast<std::size_t>(at)] == excluded) {
      const std::uint64_t key = keys_[static_cast<std::size_t>(slot)];
      return DrawSlowly(static_cast<int>(key >> 32), static_cast<int>(key & 0xFFFFFFFFu), excluded, taken);
    }
    taken = at + 1;
    return residues_[static_cast<std::size_t>(at)];
  }

 private:
  static constexpr int kBlock = 1024;
  static constexpr int kWordBits = 64;
  static constexpr int kWords = kBlock / kWordBits;
  // Never accepted: a draw may look at the value up to a word past the end.
  static constexpr int kPadding = 2 * kWordBits;
  // The intervals whose bits are kept: point mutation draws from two.
  static constexpr int kSlots = 2;
  static constexpr std::uint64_t kNoInterval = ~std::uint64_t{0};

  // Bit i set when residue i lies in the interval; a zero word follows the
  // block, for a window that starts near or at its end.
  using AcceptedBits = std::array<std::uint64_t, kWords + 1>;

  static constexpr std::uint64_t KeyOf(int lo, int hi) {
    return std::uint64_t{static_cast<std::uint32_t>(lo)} << 32 | static_cast<std::uint32_t>(hi);
  }

  // The bits from position `at` on, at least 57 of them (the others clear):
  // one unaligned load from the byte that holds bit `at`.
  static std::uint64_t WindowAt(const AcceptedBits& bits, int at) {
    static_assert(std::endian::native == std::endian::little, "bit i of the words is bit i % 8 of byte i / 8");
    std::uint64_t window;
    std::memcpy(&window, reinterpret_cast<const unsigned char*>(bits.data()) + static_cast<unsigned>(at) / 8,
                sizeof window);
    return window >> (static_cast<unsigned>(at) % 8);
  }

  int DrawOtherThanSlowly(int lo, int hi, int excluded);
  int DrawSlowly(int lo, int hi, int excluded, int& taken) {
    taken_ = taken;
    const int drawn = DrawOtherThanSlowly(lo, hi, excluded);
    taken = taken_;
    return drawn;
  }
  // The first index from `from` on, in this block, whose bit is set and whose
  // value is not `excluded`; kBlock when there is none.
  int NextAccepted(const AcceptedBits& bits, int from, int excluded) const;
  void Fill();
  void MarkAccepted(int slot);

  std::uint32_t& state_;
  std::uint32_t base_;  // the state before residues_[0]
  int taken_ = 0;       // values of the block used up
  bool vector_;
  std::array<std::uint64_t, kSlots> keys_;
  alignas(32) std::array<AcceptedBits, kSlots> accepted_{};
  alignas(32) std::array<std::uint8_t, kBlock + kPadding> residues_;
};

}  // namespace gep
