#include "lab/analysis/statistics.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace gep::lab {
namespace {

// The value at 0-based rank `rank` of the ascending values the counts stand for.
double ValueAtRank(std::span<const ValueCount> ascending, std::uint64_t rank) {
  for (const ValueCount& entry : ascending) {
    if (rank < entry.count) return entry.value;
    rank -= entry.count;
  }
  return ascending.back().value;
}

}  // namespace

Interval WilsonInterval(std::uint64_t successes, std::uint64_t trials, double z) {
  const double n = static_cast<double>(trials);
  const double p = static_cast<double>(successes) / n;
  const double z2 = z * z;
  const double denominator = 1.0 + z2 / n;
  const double centre = (p + z2 / (2.0 * n)) / denominator;
  const double half = z * std::sqrt(p * (1.0 - p) / n + z2 / (4.0 * n * n)) / denominator;
  // Rounding can push a bound a hair past 0 or 1 when p is 0 or 1.
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

double QuantileOfSorted(std::span<const double> sorted, double q) {
  const double position = q * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(position));
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  const double fraction = position - static_cast<double>(below);
  return sorted[below] + fraction * (sorted[above] - sorted[below]);
}

double QuantileOfCounts(std::span<const ValueCount> ascending, double q) {
  std::uint64_t total = 0;
  for (const ValueCount& entry : ascending) total += entry.count;
  // The arithmetic of QuantileOfSorted step for step, so both give the same bits.
  const double position = q * static_cast<double>(total - 1);
  const auto below = static_cast<std::uint64_t>(std::floor(position));
  const std::uint64_t above = std::min(below + 1, total - 1);
  const double fraction = position - static_cast<double>(below);
  const double low = ValueAtRank(ascending, below);
  return low + fraction * (ValueAtRank(ascending, above) - low);
}

MedianInterval MedianIntervalOfCounts(std::span<const ValueCount> ascending) {
  std::uint64_t n = 0;
  for (const ValueCount& entry : ascending) n += entry.count;
  MedianInterval interval;
  interval.values = n;
  // P(B <= k-1) grows with k: the terms are summed once, up to the first past 2.5%.
  const double size = static_cast<double>(n);
  const double logAll = std::lgamma(size + 1.0) - size * std::log(2.0);
  double below = 0.0;  // P(B <= rank-1)
  double cumulative = 0.0;
  for (std::uint64_t i = 0; i < n; ++i) {
    const double k = static_cast<double>(i);
    cumulative += std::exp(logAll - std::lgamma(k + 1.0) - std::lgamma(size - k + 1.0));
    if (cumulative > 0.025) break;
    interval.rank = i + 1;
    below = cumulative;
  }
  if (interval.rank == 1) below = std::exp2(-size);  // P(B = 0), also when it exceeds 2.5%
  interval.coverage = 1.0 - 2.0 * below;
  interval.bounds = {ValueAtRank(ascending, interval.rank - 1), ValueAtRank(ascending, n - interval.rank)};
  return interval;
}

double Mean(std::span<const double> values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

}  // namespace gep::lab
