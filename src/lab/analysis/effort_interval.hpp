// How sure the computational effort is: a bootstrap interval, resampling the
// runs of a variant.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace gep::lab {

inline constexpr int kEffortResamples = 2000;
inline constexpr std::uint64_t kEffortBootstrapSeed = 20261214;

// The 95% percentile interval of MinimumEffort over `resamples` resamples of
// the runs, each drawn with replacement as many times as there are runs, from
// a splitmix64 generator of fixed seed. With the efforts sorted, an infinite
// one above every number, a bound is the k-th smallest, k = ceil(q x
// resamples) for q = 2.5% and 97.5%: the 50th and the 1950th of 2000. A bound
// that is none is "inf": the upper one when more than 2.5% of the resamples
// had no success, the lower one when more than 97.5% had none.
struct EffortInterval {
  std::optional<std::uint64_t> low;
  std::optional<std::uint64_t> high;
  int resamples = 0;
};

// firstSuccessAt[g] runs of `runs` first succeeded at generation g (the
// histogram the summary keeps); the variant ran `generations` generations of
// `population` individuals. Throws LabError when the histogram holds more
// runs than `runs`; no runs or no resamples give an empty interval.
EffortInterval BootstrapEffortInterval(std::span<const std::uint64_t> firstSuccessAt, std::uint64_t runs,
                                       int generations, int population, int resamples = kEffortResamples,
                                       std::uint64_t seed = kEffortBootstrapSeed);

}  // namespace gep::lab
