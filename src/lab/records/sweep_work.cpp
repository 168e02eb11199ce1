#include "lab/records/sweep_work.hpp"

#include "lab/settings/study_size.hpp"

namespace gep::lab {

SweepWork::SweepWork(SeedRange seeds, std::vector<Shape> variants) : seeds_(seeds), variants_(std::move(variants)) {
  CheckStudySize(variants_.size(), seeds_);
}

std::optional<std::uint64_t> SweepWork::ItemOf(const Shape& variant, std::uint32_t seed) const {
  if (index_.empty())
    for (std::size_t i = 0; i < variants_.size(); ++i) index_.emplace(variants_[i], i);
  const auto found = index_.find(variant);
  if (found == index_.end() || seed < seeds_.first || seed > seeds_.last) return std::nullopt;
  return found->second * seeds_.Count() + (seed - seeds_.first);
}

}  // namespace gep::lab
