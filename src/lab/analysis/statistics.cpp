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

double Mean(std::span<const double> values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

}  // namespace gep::lab
