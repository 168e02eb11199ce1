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

// The values 1..n, one each: the bounds are the ranks. Coverage is
// 1 - 2 P(B <= k-1), B ~ Binomial(n, 1/2), summed by hand from C(n, i) / 2^n
// for the small n; n = 100 is the textbook's 40th and 61st; n = 2000, past
// where 2^-n underflows a double, summed in exact fractions.
TEST(MedianInterval, TheOrderStatisticsOfTheBinomialOfOneHalf) {
  const struct {
    std::uint64_t n;
    std::uint64_t rank;
    double coverage;
  } cases[] = {
      {1, 1, 0.0},                     // one value covers nothing
      {5, 1, 1.0 - 2.0 / 32},          // no k qualifies: the whole range, below 95%
      {6, 1, 1.0 - 2.0 / 64},          // k = 1 qualifies: the whole range, above 95%
      {8, 1, 1.0 - 2.0 / 256},         // P(B <= 1) = 9/256 > 2.5%
      {9, 2, 1.0 - 2.0 * 10 / 512},    // P(B <= 1) = 10/512, P(B <= 2) = 46/512
      {10, 2, 1.0 - 2.0 * 11 / 1024},  // P(B <= 2) = 56/1024 > 2.5%
      {20, 6, 1.0 - 2.0 * 21700 / 1048576},
      {100, 40, 0.9647997997822951},
      {2000, 956, 0.9534471795082162},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "n=" << c.n);
    std::vector<ValueCount> values;
    for (std::uint64_t v = 1; v <= c.n; ++v) values.push_back({static_cast<double>(v), 1});
    const MedianInterval interval = MedianIntervalOfCounts(values);
    EXPECT_EQ(interval.rank, c.rank);
    EXPECT_EQ(interval.values, c.n);
    EXPECT_DOUBLE_EQ(interval.bounds.low, static_cast<double>(c.rank));
    EXPECT_DOUBLE_EQ(interval.bounds.high, static_cast<double>(c.n - c.rank + 1));
    EXPECT_NEAR(interval.coverage, c.coverage, 1e-12);
    EXPECT_EQ(interval.WholeRange(), c.rank == 1);
    EXPECT_EQ(interval.Reaches95(), c.coverage >= 0.95);
  }
}

// Repeated values: ranks 2 and 9 of ten fall inside the runs of 0.5 and 0.7.
TEST(MedianInterval, CountsRanksThroughRepeatedValues) {
  const std::vector<ValueCount> counts = {{0.5, 3}, {0.55, 0}, {0.6, 4}, {0.7, 3}};
  const MedianInterval interval = MedianIntervalOfCounts(counts);
  EXPECT_EQ(interval.rank, 2u);
  EXPECT_DOUBLE_EQ(interval.bounds.low, 0.5);
  EXPECT_DOUBLE_EQ(interval.bounds.high, 0.7);
}

TEST(Mean, OfASmallTable) {
  const std::vector<double> values = {1, 2, 3, 10};
  EXPECT_DOUBLE_EQ(Mean(values), 4.0);
}

}  // namespace
}  // namespace gep::lab
