#include "lab/analysis/rank_comparison.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gep::lab {
namespace {

std::uint64_t Total(std::span<const ValueCount> counts) {
  std::uint64_t n = 0;
  for (const ValueCount& entry : counts) n += entry.count;
  return n;
}

// The median of the differences, each pair of values weighted by the runs
// behind both: distinct values, not runs, set the work.
double HodgesLehmannShift(std::span<const ValueCount> variant, std::span<const ValueCount> baseline) {
  std::vector<ValueCount> differences;
  for (const ValueCount& x : variant)
    for (const ValueCount& y : baseline)
      if (x.count > 0 && y.count > 0) differences.push_back({x.value - y.value, x.count * y.count});
  std::sort(differences.begin(), differences.end(),
            [](const ValueCount& a, const ValueCount& b) { return a.value < b.value; });
  return QuantileOfCounts(differences, 0.5);
}

}  // namespace

RankComparison CompareRanks(std::span<const ValueCount> variant, std::span<const ValueCount> baseline) {
  RankComparison c;
  c.n1 = Total(variant);
  c.n2 = Total(baseline);
  // Both lists walked together in order of value: each value's runs share its midrank.
  double rankSum = 0.0;  // of the variant's values
  double ties = 0.0;     // sum of t^3 - t
  double below = 0.0;    // values of both samples below the current one
  std::size_t i = 0, j = 0;
  while (i < variant.size() || j < baseline.size()) {
    const bool fromVariant = j == baseline.size() || (i < variant.size() && variant[i].value <= baseline[j].value);
    const double value = fromVariant ? variant[i].value : baseline[j].value;
    double mine = 0.0, tied = 0.0;
    if (i < variant.size() && variant[i].value == value) mine = static_cast<double>(variant[i++].count);
    if (j < baseline.size() && baseline[j].value == value) tied = static_cast<double>(baseline[j++].count);
    tied += mine;
    rankSum += mine * (below + (tied + 1.0) / 2.0);
    ties += tied * tied * tied - tied;
    below += tied;
  }
  const double n1 = static_cast<double>(c.n1), n2 = static_cast<double>(c.n2), n = n1 + n2;
  c.u = rankSum - n1 * (n1 + 1.0) / 2.0;
  c.mean = n1 * n2 / 2.0;
  c.variance = n > 1.0 ? n1 * n2 / 12.0 * ((n + 1.0) - ties / (n * (n - 1.0))) : 0.0;
  // A variance of rounding noise, as when every value ties, is none.
  if (c.variance > 1e-9 * c.mean) {
    const double away = std::max(0.0, std::fabs(c.u - c.mean) - 0.5);
    c.z = std::copysign(away / std::sqrt(c.variance), c.u - c.mean);
    if (away == 0.0) c.z = 0.0;
    c.pValue = std::min(1.0, std::erfc(std::fabs(c.z) / std::sqrt(2.0)));
  } else {
    c.variance = 0.0;
  }
  c.shift = HodgesLehmannShift(variant, baseline);
  return c;
}

}  // namespace gep::lab
