// The generator's raw values reduced modulo 100, computed a block ahead of the
// draws that take them, for long series of draws modulo 100 or 10 that must
// each be made on the spot. A draw modulo 10 takes the last digit of the
// residue modulo 100, which is the raw value's own.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/kernel_choice.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// Values are taken strictly in order, so every draw returns what drawing one
// raw value at a time returns. The generator is left, on destruction, at the
// state after the last value taken; draw nothing else from it meanwhile.
class ResidueStream {
 public:
  static constexpr int kMaxBlock = 1024;

  // `block`, a multiple of 64 up to kMaxBlock, is how many raw values are
  // worked out at a time: about as many as the draws will take, since those
  // worked out and not taken are wasted. `kernels` names the implementation;
  // tests that compare the paths hand in others than the process's.
  explicit ResidueStream(SharedRandomSource& random, const Kernels& kernels = ChosenKernels(), int block = kMaxBlock);
  ~ResidueStream();
  ResidueStream(const ResidueStream&) = delete;
  ResidueStream& operator=(const ResidueStream&) = delete;

  // Uniform(lo, hi, previous) for 0 <= lo <= hi and 10 <= hi <= 99 (the draws
  // Uniform makes modulo 100), drawn again while it returns `excluded`.
  int DrawOtherThan(int lo, int hi, int excluded);

  // A long series of draws from a few ranges names each by its slot, found
  // once: the slot keeps the bits of the residues its draws accept, and a
  // draw is a load of them and a bit count. For 0 <= lo <= hi <= 99, the
  // draws Uniform(lo, hi, previous) makes modulo 10 or 100; kNoSlot when the
  // slots hold other ranges.
  static constexpr int kNoSlot = -1;
  int SlotOf(int lo, int hi);

  // The draws by slot keep the count of values taken in the caller's local
  // variable (from Taken(), given back with Take() before anything else is
  // drawn): a store through byte-wide codes may change any member as far as
  // the compiler knows, and the count, which each draw's position depends on,
  // would go through memory from one draw to the next.
  int Taken() const { return taken_; }
  void Take(int taken) { taken_ = taken; }

  // A draw of a slot modulo 100, drawn again while it returns `excluded`.
  // The first two accepted values among the next 57 or more are found in the
  // slot's bits, the second standing in for an excluded first; anything else
  // is left to the slow path. Only the bits' load, a shift and a bit count
  // lie between one draw's position and the next.
  int DrawOtherThanIn(int slot, int excluded, int& taken) { return DrawOtherThanAt(BitsOffset(slot), excluded, taken); }

  // The same draw naming the slot by BitsOffset: a loop that picks one of a
  // few slots at every draw then adds the offset rather than scaling a slot.
  static constexpr int BitsOffset(int slot) { return slot * static_cast<int>(sizeof(AcceptedBits)); }
  int DrawOtherThanAt(int bitsOffset, int excluded, int& taken) {
    const std::uint64_t window = WindowAt(AcceptedBytes(), bitsOffset, taken);
    const int first = taken + std::countr_zero(window);
    // A branch rather than a select: mispredicted at an excluded first value,
    // one tail draw in seven, but it keeps the residue's load off the chain
    // from one draw's position to the next. The second value is looked for
    // only then.
    if (residues_[static_cast<std::size_t>(first)] != excluded) [[likely]] {
      if (first - taken < kWordBits) {
        taken = first + 1;
        return residues_[static_cast<std::size_t>(first)];
      }
    } else {
      const int second = taken + std::countr_zero(window & (window - 1));
      if (second - taken < kWordBits && residues_[static_cast<std::size_t>(second)] != excluded) {
        taken = second + 1;
        return residues_[static_cast<std::size_t>(second)];
      }
    }
    return DrawSlowly(bitsOffset / BitsOffset(1), excluded, taken);
  }

  // A draw of any slot.
  int DrawIn(int slot, int& taken) {
    const std::uint64_t window = WindowAt(AcceptedBytes(), BitsOffset(slot), taken);
    const int at = taken + std::countr_zero(window);
    int residue;
    if (at - taken < kWordBits) {
      residue = residues_[static_cast<std::size_t>(at)];
      taken = at + 1;
    } else {
      residue = DrawSlowly(slot, kNoResidue, taken);
    }
    return drawn_[static_cast<std::size_t>(slot)][static_cast<std::size_t>(residue)];
  }

  // Uniform reduces modulo 10 up to hi 9, modulo 100 beyond: a range's draws
  // then take the last digit of the residue.
  static constexpr bool ByTens(DrawRange range) { return range.hi <= 9; }

 private:
  static constexpr int kWordBits = 64;
  static constexpr int kMaxWords = kMaxBlock / kWordBits;
  // Never accepted: a draw may look at the value up to a word past the end.
  static constexpr int kPadding = 2 * kWordBits;
  static constexpr std::uint8_t kNever = 0xFF;
  static constexpr int kNoResidue = -1;
  // The ranges whose bits are kept: point mutation draws from two, the
  // transpositions from up to four.
  static constexpr int kSlots = 4;

  // Bit i set when residue i is accepted; a zero word follows the block, for
  // a window that starts near or at its end.
  using AcceptedBits = std::array<std::uint64_t, kMaxWords + 1>;
  // Bit r of byte r / 8 set when residue r is accepted; bytes 13.. stay clear,
  // so that kNever is never accepted.
  using ResidueSet = std::array<std::uint8_t, 32>;

  // The bits from position `at` on of the slot `bitsOffset` bytes on from
  // the first, at least 57 of them (the others clear): one unaligned load
  // from the byte that holds bit `at`.
  static std::uint64_t WindowAt(const unsigned char* first, int bitsOffset, int at) {
    static_assert(std::endian::native == std::endian::little, "bit i of the words is bit i % 8 of byte i / 8");
    std::uint64_t window;
    std::memcpy(&window, first + bitsOffset + static_cast<unsigned>(at) / 8, sizeof window);
    return window >> (static_cast<unsigned>(at) % 8);
  }

  const unsigned char* AcceptedBytes() const { return reinterpret_cast<const unsigned char*>(accepted_.data()); }

  int DrawSlowly(int slot, int excluded, int& taken) {
    taken_ = taken;
    const int drawn = NextResidue(slot, excluded);
    taken = taken_;
    return drawn;
  }
  // The residue of the next accepted value other than `excluded`, from the
  // blocks that follow if need be.
  int NextResidue(int slot, int excluded);
  // The first index from `from` on, in this block, whose bit is set and whose
  // value is not `excluded`; the block's length when there is none.
  int NextAccepted(const AcceptedBits& bits, int from, int excluded) const;
  void NextBlock();
  void Fill();
  void MarkAccepted(int slot);

  std::uint32_t& state_;
  std::uint32_t base_;  // the state before residues_[0]
  int taken_ = 0;       // values of the block used up
  KernelPath path_;
  int block_;
  // What a residue draws in a slot: itself, or its last digit by tens. A
  // look-up in place of the range's test and a remainder at every draw.
  using Drawn = std::array<std::uint8_t, 100>;
  static constexpr std::array<Drawn, 2> kDrawn = [] {
    std::array<Drawn, 2> drawn{};
    for (int r = 0; r < 100; ++r) {
      drawn[0][static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(r);
      drawn[1][static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(r % 10);
    }
    return drawn;
  }();
  std::array<DrawRange, kSlots> ranges_{};  // of the slots, the first slotsUsed_ taken
  std::array<const std::uint8_t*, kSlots> drawn_{};
  int slotsUsed_ = 0;
  // Left unset until a slot is taken: a stream lives for one operator, and
  // clearing them all would cost more than many of its draws.
  std::array<ResidueSet, kSlots> sets_;
  alignas(32) std::array<AcceptedBits, kSlots> accepted_;
  alignas(32) std::array<std::uint8_t, kMaxBlock + kPadding> residues_;
};

}  // namespace gep
