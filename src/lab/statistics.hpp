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

double Mean(std::span<const double> values);

}  // namespace gep::lab
