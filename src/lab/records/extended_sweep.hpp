// What a sweep writes: the records found from earlier sweeps to its output
// joined with its own work, every one once. Variants come in the order they
// were first found, then the work's other variants in the order it runs them;
// each variant's seeds ascend. With nothing found, that is the work itself
// (its slice) in its own order.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/shape.hpp"
#include "lab/records/resume.hpp"
#include "lab/records/sweep_work.hpp"
#include "lab/settings/seed_range.hpp"
#include "lab/settings/shard.hpp"

namespace gep::lab {

class ExtendedSweep {
 public:
  // `work` and `done` must outlive this. Linear in the variants, so that a
  // sweep of a million of them sets up at once.
  ExtendedSweep(const SweepWork& work, WorkSlice slice, const DoneRecords& done);

  struct Entry {
    const Shape* variant;
    std::uint32_t seed;
    const FoundRecord* found;  // null when it has to run
  };

  std::uint64_t Count() const { return starts_.empty() ? 0 : starts_.back(); }
  Entry At(std::uint64_t index) const;
  std::size_t VariantCount() const { return blocks_.size(); }

  std::uint64_t DoneOfWork() const { return doneOfWork_; }  // items of the slice found
  std::uint64_t BeyondWork() const { return beyondWork_; }  // records found outside the slice

 private:
  struct Block {
    const Shape* variant;                                             // in `work` or `done`
    std::optional<SeedRange> requested;                               // the slice's seeds of this variant
    std::vector<std::pair<std::uint32_t, const FoundRecord*>> found;  // ascending
    std::size_t below = 0;                                            // found seeds before `requested`
    std::size_t above = 0;                                            // index in `found` of the first seed after it
  };

  std::vector<Block> blocks_;
  std::vector<std::uint64_t> starts_;  // starts_[b + 1] is where block b ends
  std::uint64_t doneOfWork_ = 0;
  std::uint64_t beyondWork_ = 0;
};

}  // namespace gep::lab
