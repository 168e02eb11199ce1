// The work of a sweep: every seed of the range for every variant, variant by
// variant, each variant's seeds in order. Shards slice this list, the output
// follows it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/shape.hpp"
#include "lab/settings/seed_range.hpp"

namespace gep::lab {

class SweepWork {
 public:
  // `variants` must not be empty and must be distinct, as ExpandVariants gives them.
  // Throws LabError when the work is larger than a study may be (CheckStudySize).
  SweepWork(SeedRange seeds, std::vector<Shape> variants);

  SeedRange Seeds() const { return seeds_; }
  const std::vector<Shape>& Variants() const { return variants_; }
  std::uint64_t Count() const { return seeds_.Count() * variants_.size(); }

  std::size_t VariantIndexAt(std::uint64_t item) const { return static_cast<std::size_t>(item / seeds_.Count()); }
  const Shape& VariantAt(std::uint64_t item) const { return variants_[VariantIndexAt(item)]; }
  std::uint32_t SeedAt(std::uint64_t item) const { return seeds_.At(item % seeds_.Count()); }

 private:
  SeedRange seeds_;
  std::vector<Shape> variants_;
};

}  // namespace gep::lab
