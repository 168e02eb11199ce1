// The draws of an operator that takes a few ranges over and over, in an order
// that may depend on what it finds: each draw is Uniform(range, 0) of the
// range named by its index, returning what drawing one raw value at a time
// returns. When every range lies below 100 they come from a stream of
// residues that tests a block of raw values at once for each range; a narrow
// range would otherwise cost a search of its own at every draw.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "base/rules.hpp"
#include "random/residue_stream.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// Draw nothing else from the generator while the draws last.
template <std::size_t kRanges>
class RangeDraws {
 public:
  // `block`: about how many raw values the draws will take (see ResidueStream).
  RangeDraws(SharedRandomSource& random, const std::array<DrawRange, kRanges>& ranges, int block,
             const Kernels& kernels = ChosenKernels())
      : random_(random), ranges_(ranges) {
    // A range outside the stream's, or one no draw can end (which Uniform
    // stops at the draw), is left to Uniform.
    for (const DrawRange& r : ranges)
      if (r.lo < 0 || r.hi > 99 || r.lo > r.hi) return;
    stream_.emplace(random, kernels, block);
    for (std::size_t k = 0; k < kRanges; ++k) {
      slots_[k] = stream_->SlotOf(ranges[k].lo, ranges[k].hi);
      if (slots_[k] == ResidueStream::kNoSlot) {  // more ranges than the stream keeps: nothing taken yet
        stream_.reset();
        return;
      }
    }
    taken_ = stream_->Taken();
  }
  ~RangeDraws() {
    if (stream_) stream_->Take(taken_);
  }
  RangeDraws(const RangeDraws&) = delete;
  RangeDraws& operator=(const RangeDraws&) = delete;

  int operator()(std::size_t range) {
    return stream_ ? stream_->DrawIn(slots_[range], taken_) : random_.Uniform(ranges_[range], 0);
  }

 private:
  SharedRandomSource& random_;
  const std::array<DrawRange, kRanges> ranges_;
  std::optional<ResidueStream> stream_;
  std::array<int, kRanges> slots_{};
  int taken_ = 0;
};

}  // namespace gep
