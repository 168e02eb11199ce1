// Integers in a closed interval from a 15-bit linear congruential generator,
// reduced to the last decimal digits of the raw value and drawn again until
// they fall inside the interval.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "base/rules.hpp"
#include "random/generator.hpp"
#include "random/skip_ahead.hpp"
#include "random/uniform_sequence.hpp"

namespace gep {

inline constexpr int kRandMax = 32767;

// A source holds no state of its own: it draws from a state word it is given,
// and every copy and every source on that word continues one sequence. So only
// the order of the calls matters, never which instance made them.
class SharedRandomSource {
 public:
  explicit SharedRandomSource(std::uint32_t& state) : state_(&state) {}

  void Seed(std::uint32_t seed) { *state_ = seed; }

  // The generator state this source draws from.
  std::uint32_t& State() const { return *state_; }

  int Next() {
    *state_ = Advance(*state_);
    return Raw(*state_);
  }

  // The modulus is chosen by hi alone; lo only decides what is rejected.
  // Callers keep lo <= hi, 0 <= hi and lo <= 32767: no raw value could be
  // accepted otherwise, and such a call aborts.
  int Uniform(int lo, int hi, int previous) {
    if (hi <= 9) return DrawBelow10(lo, hi);
    if (hi <= 99) return DrawBelow100(lo, hi);
    if (hi <= 999) return DrawBelow1000(lo, hi);
    if (hi <= 9999) return DrawBelow10000(lo, hi);
    if (hi <= kRandMax + 1) return DrawFullRange(lo, hi);
    return previous;
  }
  int Uniform(DrawRange range, int previous) { return Uniform(range.lo, range.hi, previous); }

  // out.size() successive Uniform(lo, hi, previous) draws, each passing the one
  // before as `previous`. Rejections do not branch, and the raw values are
  // worked out many at a time (DrawAcceptedSequence).
  void UniformSequence(int lo, int hi, std::span<int> out) {
    if (hi <= 9) return SequenceModulo<10>(lo, hi, out);
    if (hi <= 99) return SequenceModulo<100>(lo, hi, out);
    if (hi <= 999) return SequenceModulo<1000>(lo, hi, out);
    if (hi <= 9999) return SequenceModulo<10000>(lo, hi, out);
    if (hi <= kRandMax + 1) return SequenceModulo<kRandMax + 1>(lo, hi, out);
    std::fill(out.begin(), out.end(), 0);  // every draw returns its `previous`, starting from 0
  }
  void UniformSequence(DrawRange range, std::span<int> out) { UniformSequence(range.lo, range.hi, out); }

  // The successive remainders by 30000, 20000, 10000, 1000, 100 and 10 that
  // define these samplers leave exactly r mod M, which is what is computed.
  int DrawBelow10(int lo, int hi) { return DrawModulo<10>(lo, hi); }
  int DrawBelow100(int lo, int hi) { return DrawModulo<100>(lo, hi); }
  int DrawBelow1000(int lo, int hi) { return DrawModulo<1000>(lo, hi); }
  int DrawBelow10000(int lo, int hi) { return DrawModulo<10000>(lo, hi); }
  int DrawFullRange(int lo, int hi) { return DrawModulo<kRandMax + 1>(lo, hi); }

 private:
  static constexpr int Raw(std::uint32_t s) { return static_cast<int>(RawValue(s)); }

  // lo <= r <= hi as one unsigned comparison, r - low <= width.
  struct Interval {
    std::uint32_t low, width;
  };

  // Residues lie in 0..M-1, so the interval is cut to it: that accepts the
  // same residues and keeps both bounds within 15 bits for the vector paths.
  // Outside the callers' contract no raw value would ever be accepted and the
  // draw would never end: a programming error, stopped rather than hung.
  template <int M>
  static Interval Accepting(int lo, int hi) {
    const int first = std::max(lo, 0), last = std::min(hi, M - 1);
    if (first > last) std::abort();
    const auto low = static_cast<std::uint32_t>(first);
    return {low, static_cast<std::uint32_t>(last) - low};
  }

  template <int M>
  static std::uint32_t Reduced(std::uint32_t s) {
    return static_cast<std::uint32_t>(Raw(s)) % static_cast<std::uint32_t>(M);
  }

  // A single branch per raw value, taken until the draw is accepted, so it is
  // only mispredicted at the end. The state stays in a register throughout.
  template <int M>
  int DrawModulo(int lo, int hi) {
    const Interval accept = Accepting<M>(lo, hi);
    // Narrow intervals reject most raw values: those are tested 32 at a time.
    if (accept.width * 5 < static_cast<std::uint32_t>(M)) {
      *state_ = SkipToAccepted(*state_, M, accept.low, accept.width);
      return static_cast<int>(Reduced<M>(*state_));
    }
    std::uint32_t s = *state_;
    std::uint32_t r;
    do {
      s = Advance(s);
      r = Reduced<M>(s);
    } while (r - accept.low > accept.width);
    *state_ = s;
    return static_cast<int>(r);
  }

  template <int M>
  void SequenceModulo(int lo, int hi, std::span<int> out) {
    const Interval accept = Accepting<M>(lo, hi);
    *state_ = DrawAcceptedSequence(*state_, M, accept.low, accept.width, out);
  }

  std::uint32_t* state_;
};

}  // namespace gep
