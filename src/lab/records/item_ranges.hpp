// A set of a sweep's work items, kept as maximal ranges: the records of a
// shard, read in order, cost one range however many there are.
#pragma once

#include <cstdint>
#include <map>

namespace gep::lab {

class ItemRanges {
 public:
  // Whether the item was not yet in the set.
  bool Add(std::uint64_t item);

  std::uint64_t Count() const { return count_; }
  // begin -> end of each range [begin, end), ascending, none touching another.
  const std::map<std::uint64_t, std::uint64_t>& Ranges() const { return ranges_; }

 private:
  std::map<std::uint64_t, std::uint64_t> ranges_;
  std::uint64_t count_ = 0;
};

}  // namespace gep::lab
