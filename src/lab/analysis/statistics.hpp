// The few statistics the summary reports.
#pragma once

#include <cstdint>
#include <span>

namespace gep::lab {

inline constexpr double kZ95 = 1.959963984540054;  // two-sided 95% normal quantile

struct Interval {
  double low = 0.0;
  double high = 0.0;
};

// Wilson score interval of a proportion; trials > 0.
Interval WilsonInterval(std::uint64_t successes, std::uint64_t trials, double z = kZ95);

// The q-quantile of ascending values, interpolating linearly between the two
// nearest ranks (position q * (n - 1)); values must not be empty.
double QuantileOfSorted(std::span<const double> sorted, double q);

// One distinct value and how often it occurs.
struct ValueCount {
  double value = 0.0;
  std::uint64_t count = 0;
};

// The same quantile as QuantileOfSorted, of the values the ascending counts
// stand for, so that a histogram gives it without keeping every value.
// Entries with a count of 0 are skipped; the total count must not be 0.
double QuantileOfCounts(std::span<const ValueCount> ascending, double q);

double Mean(std::span<const double> values);

// A 95% interval for the median that assumes nothing of the distribution:
// the k-th and (n-k+1)-th smallest values, k the largest with
// P(B <= k-1) <= 0.025 for B ~ Binomial(n, 1/2), which cover the median with
// probability 1 - 2 P(B <= k-1). Below 6 values no k qualifies: the interval
// is then the whole range, which covers less than 95%.
struct MedianInterval {
  Interval bounds;
  std::uint64_t rank = 1;  // k, from 1
  std::uint64_t values = 0;
  double coverage = 0.0;
  bool WholeRange() const { return rank == 1; }
  bool Reaches95() const { return coverage >= 0.95; }
};

// Of the values the ascending counts stand for; the total count must not be 0.
MedianInterval MedianIntervalOfCounts(std::span<const ValueCount> ascending);

}  // namespace gep::lab
