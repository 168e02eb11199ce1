// The largest study the tool takes on. The limits stand far above any real
// study; they exist so that a typing slip, or a number in a forged file, is
// refused at once instead of filling memory or running for days.
#pragma once

#include <cstdint>

#include "lab/settings/seed_range.hpp"

namespace gep::lab {

inline constexpr std::uint64_t kMaxVariants = 1'000'000;
// Every seed the clock can give, for one variant.
inline constexpr std::uint64_t kMaxExecutions = std::uint64_t{1} << 32;

// Throws LabError, naming the limit, when `variants` variants of the seeds
// would exceed either limit.
void CheckStudySize(std::uint64_t variants, SeedRange seeds);

}  // namespace gep::lab
