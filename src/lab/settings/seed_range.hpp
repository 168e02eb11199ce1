// Seeds as the clock gives them: 0 to 4294967295.
#pragma once

#include <cstdint>
#include <string_view>

namespace gep::lab {

struct SeedRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;  // inclusive

  std::uint64_t Count() const { return std::uint64_t{last} - first + 1; }
  std::uint32_t At(std::uint64_t index) const { return static_cast<std::uint32_t>(first + index); }
};

// Plain decimal digits only; throws LabError naming the text otherwise.
std::uint32_t ParseSeed(std::string_view text);

// "A-B" with A <= B, or a single seed "A"; throws LabError otherwise.
SeedRange ParseSeedRange(std::string_view text);

}  // namespace gep::lab
