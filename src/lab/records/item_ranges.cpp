#include "lab/records/item_ranges.hpp"

#include <iterator>

namespace gep::lab {

bool ItemRanges::Add(std::uint64_t item) {
  const auto after = ranges_.upper_bound(item);
  const bool joinsAfter = after != ranges_.end() && after->first == item + 1;
  if (after != ranges_.begin()) {
    const auto before = std::prev(after);
    if (item < before->second) return false;
    if (item == before->second) {
      before->second = joinsAfter ? after->second : item + 1;
      if (joinsAfter) ranges_.erase(after);
      ++count_;
      return true;
    }
  }
  if (joinsAfter) {
    const std::uint64_t end = after->second;
    ranges_.emplace_hint(ranges_.erase(after), item, end);
  } else {
    ranges_.emplace_hint(after, item, item + 1);
  }
  ++count_;
  return true;
}

}  // namespace gep::lab
