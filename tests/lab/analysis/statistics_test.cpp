#include "lab/analysis/statistics.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace gep::lab {
namespace {

TEST(WilsonInterval, MatchesHandComputedBounds) {
  const struct {
    std::uint64_t successes, trials;
    double low, high;
  } cases[] = {
      {0, 10, 0.0, 0.2775},      {1, 10, 0.0179, 0.4042},   {5, 10, 0.2366, 0.7634}, {10, 10, 0.7225, 1.0},
      {22, 100, 0.1500, 0.3107}, {50, 100, 0.4038, 0.5962}, {1, 1, 0.2065, 1.0},     {2200, 10000, 0.2120, 0.2282},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.successes << "/" << c.trials);
    const Interval interval = WilsonInterval(c.successes, c.trials);
    EXPECT_NEAR(interval.low, c.low, 5e-5);
    EXPECT_NEAR(interval.high, c.high, 5e-5);
    EXPECT_GE(interval.low, 0.0);
    EXPECT_LE(interval.high, 1.0);
  }
}

TEST(Quantile, InterpolatesBetweenNeighbouringRanks) {
  const struct {
    std::vector<double> sorted;
    double q, expected;
  } cases[] = {
      {{7}, 0.5, 7},
      {{7}, 0.25, 7},
      {{1, 2, 3, 4}, 0.5, 2.5},
      {{1, 2, 3, 4}, 0.25, 1.75},
      {{1, 2, 3, 4}, 0.75, 3.25},
      {{1, 2, 3, 4, 5}, 0.5, 3},
      {{1, 2, 3, 4, 5}, 0.25, 2},
      {{1, 1, 97, 128}, 0.5, 49},
      {{10, 20}, 0.0, 10},
      {{10, 20}, 1.0, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "q=" << c.q << " n=" << c.sorted.size());
    EXPECT_DOUBLE_EQ(QuantileOfSorted(c.sorted, c.q), c.expected);
    // The same values as a histogram, with an empty bin before each value, give the same bits.
    std::vector<ValueCount> counts;
    for (const double value : c.sorted) {
      if (!counts.empty() && counts.back().value == value) {
        ++counts.back().count;
      } else {
        counts.push_back({value - 0.5, 0});
        counts.push_back({value, 1});
      }
    }
    EXPECT_EQ(QuantileOfCounts(counts, c.q), QuantileOfSorted(c.sorted, c.q));
  }
}

TEST(Mean, OfASmallTable) {
  const std::vector<double> values = {1, 2, 3, 10};
  EXPECT_DOUBLE_EQ(Mean(values), 4.0);
}

}  // namespace
}  // namespace gep::lab
