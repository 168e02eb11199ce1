#include "lab/records/extended_sweep.hpp"

#include <algorithm>
#include <map>

namespace gep::lab {
namespace {

bool SeedBefore(const std::pair<std::uint32_t, const FoundRecord*>& found, std::uint32_t seed) {
  return found.first < seed;
}

}  // namespace

ExtendedSweep::ExtendedSweep(const SweepWork& work, WorkSlice slice, const DoneRecords& done) {
  std::map<Shape, std::size_t> foundBlock;
  for (const Shape& variant : done.variants) {
    foundBlock.emplace(variant, blocks_.size());
    blocks_.push_back({&variant, std::nullopt, {}, 0, 0});
  }
  for (const auto& [key, found] : done.records) blocks_[key.first].found.emplace_back(key.second, &found);
  const std::uint64_t perVariant = work.Seeds().Count();
  for (std::size_t v = 0; v < work.Variants().size(); ++v) {
    const std::uint64_t first = std::max<std::uint64_t>(slice.begin, v * perVariant);
    const std::uint64_t end = std::min<std::uint64_t>(slice.end, (v + 1) * perVariant);
    if (first >= end) continue;
    const Shape& variant = work.Variants()[v];
    // The work's variants are distinct: only a found one can share a block.
    const auto known = foundBlock.find(variant);
    if (known == foundBlock.end()) blocks_.push_back({&variant, std::nullopt, {}, 0, 0});
    Block& block = known == foundBlock.end() ? blocks_.back() : blocks_[known->second];
    block.requested = SeedRange{work.SeedAt(first), work.SeedAt(end - 1)};
  }
  std::uint64_t total = 0;
  starts_.push_back(0);
  for (Block& block : blocks_) {
    std::uint64_t size = block.found.size();
    if (block.requested) {
      const auto low = std::lower_bound(block.found.begin(), block.found.end(), block.requested->first, SeedBefore);
      const auto high = std::lower_bound(low, block.found.end(), block.requested->last + std::uint64_t{1},
                                         [](const auto& found, std::uint64_t seed) { return found.first < seed; });
      block.below = static_cast<std::size_t>(low - block.found.begin());
      block.above = static_cast<std::size_t>(high - block.found.begin());
      const std::uint64_t inside = block.above - block.below;
      doneOfWork_ += inside;
      size += block.requested->Count() - inside;
    }
    beyondWork_ += size - (block.requested ? block.requested->Count() : 0);
    total += size;
    starts_.push_back(total);
  }
}

ExtendedSweep::Entry ExtendedSweep::At(std::uint64_t index) const {
  const auto next = std::upper_bound(starts_.begin(), starts_.end(), index);
  const Block& block = blocks_[static_cast<std::size_t>(next - starts_.begin()) - 1];
  const std::uint64_t at = index - *(next - 1);
  const auto foundAt = [&](std::uint64_t i) {
    return Entry{block.variant, block.found[i].first, block.found[i].second};
  };
  if (!block.requested) return foundAt(at);
  if (at < block.below) return foundAt(at);
  const std::uint64_t inRange = at - block.below;
  if (inRange < block.requested->Count()) {
    const std::uint32_t seed = block.requested->At(inRange);
    const auto first = block.found.begin() + static_cast<std::ptrdiff_t>(block.below);
    const auto last = block.found.begin() + static_cast<std::ptrdiff_t>(block.above);
    const auto found = std::lower_bound(first, last, seed, SeedBefore);
    return {block.variant, seed, found != last && found->first == seed ? found->second : nullptr};
  }
  return foundAt(block.above + (inRange - block.requested->Count()));
}

}  // namespace gep::lab
