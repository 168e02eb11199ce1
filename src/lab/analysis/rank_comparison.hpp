// Two samples compared by their ranks alone, for values whose distribution no
// normal model fits: bounded, lumped at a few values, of two kinds.
#pragma once

#include <cstdint>
#include <span>

#include "lab/analysis/statistics.hpp"

namespace gep::lab {

// A variant (1) against the baseline (2) by the Mann-Whitney U test: U counts
// the pairs (variant value, baseline value) in which the variant's is higher,
// a tie counting one half; under no difference it has mean n1 n2 / 2 and, with
// ties, variance n1 n2 / 12 ((N + 1) - sum(t^3 - t) / (N (N - 1))) over the
// groups of t tied values, N = n1 + n2. z = (|U - mean| - 1/2) / sd, signed as
// U - mean (0 when |U - mean| <= 1/2), and p = erfc(|z| / sqrt 2): two-sided,
// 1 when every value ties. The shift is the Hodges-Lehmann estimate: the
// median of the n1 n2 differences variant - baseline.
struct RankComparison {
  std::uint64_t n1 = 0, n2 = 0;
  double u = 0.0;
  double mean = 0.0;
  double variance = 0.0;
  double z = 0.0;
  double pValue = 1.0;
  double shift = 0.0;
};

// Both samples as ascending counts, each of at least one value.
RankComparison CompareRanks(std::span<const ValueCount> variant, std::span<const ValueCount> baseline);

}  // namespace gep::lab
