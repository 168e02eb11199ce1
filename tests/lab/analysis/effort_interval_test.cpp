#include "lab/analysis/effort_interval.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "lab/analysis/variant_statistics.hpp"
#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

using Effort = std::optional<std::uint64_t>;
constexpr std::uint64_t kInf = ~std::uint64_t{0};  // sorts above every effort

std::uint64_t Key(const Effort& effort) { return effort.value_or(kInf); }

Effort EffortOf(const std::vector<std::uint64_t>& histogram, std::uint64_t runs, int generations, int population) {
  return MinimumEffort(CumulativeSuccessCurve(histogram, runs, generations), population).effort;
}

// The exact distribution of the effort over every equally likely ordered
// resample of the runs, each run given as its first success or -1.
std::map<std::uint64_t, double> ExactDistribution(const std::vector<int>& runs, int generations, int population) {
  const std::size_t n = runs.size();
  std::map<std::uint64_t, double> distribution;
  std::vector<std::size_t> pick(n, 0);
  const double each = std::pow(static_cast<double>(n), -static_cast<double>(n));
  for (;;) {
    std::vector<std::uint64_t> histogram(static_cast<std::size_t>(generations), 0);
    for (const std::size_t i : pick)
      if (runs[i] >= 0) ++histogram[static_cast<std::size_t>(runs[i])];
    distribution[Key(EffortOf(histogram, n, generations, population))] += each;
    std::size_t digit = 0;
    while (digit < n && ++pick[digit] == n) pick[digit++] = 0;
    if (digit == n) return distribution;
  }
}

// The least value whose cumulative probability reaches q, and how far the
// cumulative probabilities lie from q at the values around it.
struct Quantile {
  std::uint64_t value;
  double margin;
};

Quantile ExactQuantile(const std::map<std::uint64_t, double>& distribution, double q) {
  double below = 0.0;
  for (const auto& [value, p] : distribution) {
    if (below + p >= q) return {value, std::min(q - below, below + p - q)};
    below += p;
  }
  return {distribution.rbegin()->first, 0.0};
}

TEST(BootstrapEffortInterval, PercentilesOfManyResamplesLandOnTheExactQuantiles) {
  const struct {
    std::vector<int> runs;
    int generations, population;
  } cases[] = {
      {{0, 1, 1, 3, -1}, 4, 10},
      {{2, 2, 4, -1, -1, 0}, 6, 25},
      {{0, 5}, 6, 1},  // each run keeps its own generation: 1 with probability 1/4, else 6
  };
  for (const auto& c : cases) {
    const auto distribution = ExactDistribution(c.runs, c.generations, c.population);
    const Quantile low = ExactQuantile(distribution, 0.025);
    const Quantile high = ExactQuantile(distribution, 0.975);
    // Far enough from a step of the distribution that 40000 resamples cannot
    // cross it (the sampling error of a share near 2.5% is about 0.0008 here).
    ASSERT_GT(low.margin, 0.003);
    ASSERT_GT(high.margin, 0.003);
    ASSERT_NE(low.value, high.value);

    std::vector<std::uint64_t> histogram(static_cast<std::size_t>(c.generations), 0);
    for (const int g : c.runs)
      if (g >= 0) ++histogram[static_cast<std::size_t>(g)];
    const EffortInterval interval =
        BootstrapEffortInterval(histogram, c.runs.size(), c.generations, c.population, 40000);
    EXPECT_EQ(Key(interval.low), low.value);
    EXPECT_EQ(Key(interval.high), high.value);
    EXPECT_EQ(interval.resamples, 40000);
  }
}

TEST(BootstrapEffortInterval, EveryRunSolvedAtGenerationZeroCostsOnePopulation) {
  const std::vector<std::uint64_t> histogram = {40};
  const EffortInterval interval = BootstrapEffortInterval(histogram, 40, 50, 30);
  EXPECT_EQ(interval.low, 30u);
  EXPECT_EQ(interval.high, 30u);
  EXPECT_EQ(interval.resamples, kEffortResamples);
}

TEST(BootstrapEffortInterval, NoRunSolvedIsInfiniteBothWays) {
  for (const std::vector<std::uint64_t>& histogram : {std::vector<std::uint64_t>{}, {0, 0, 0}}) {
    const EffortInterval interval = BootstrapEffortInterval(histogram, 25, 3, 100);
    EXPECT_FALSE(interval.low.has_value());
    EXPECT_FALSE(interval.high.has_value());
  }
}

TEST(BootstrapEffortInterval, InfiniteAboveOnceMoreThanOneInFortyResamplesFail) {
  // One run of two solved, at generation 0: a resample holds neither with
  // probability 1/4, far above 2.5%, and both, an effort of one population, with 1/4.
  const std::vector<std::uint64_t> histogram = {1};
  const EffortInterval interval = BootstrapEffortInterval(histogram, 2, 1, 10);
  EXPECT_EQ(interval.low, 10u);
  EXPECT_FALSE(interval.high.has_value());
}

TEST(BootstrapEffortInterval, ManyRunsSpreadAsTheirBinomial) {
  // 3001 of 10000 runs solved at generation 0: a resample solves k ~ B(10000,
  // 0.3001), 3001 +- 46, and needs 13 runs when k / 10000 >= 0.2983 (about 65%
  // of resamples), 14 below it; 12 and 15 lie over four deviations away.
  const std::vector<std::uint64_t> histogram = {3001};
  const EffortInterval interval = BootstrapEffortInterval(histogram, 10000, 1, 1);
  EXPECT_EQ(interval.low, 13u);
  EXPECT_EQ(interval.high, 14u);
}

// 200 runs, first successes spread over 50 generations, a fifth unsolved.
std::vector<std::uint64_t> RealisticHistogram() {
  std::vector<std::uint64_t> histogram(50, 0);
  for (std::size_t g = 3; g < 43; ++g) histogram[g] = 4;
  return histogram;
}

TEST(BootstrapEffortInterval, SameSeedSameIntervalAndTheSeedMatters) {
  const auto histogram = RealisticHistogram();
  const EffortInterval a = BootstrapEffortInterval(histogram, 200, 50, 100, 500, 7);
  const EffortInterval b = BootstrapEffortInterval(histogram, 200, 50, 100, 500, 7);
  EXPECT_EQ(a.low, b.low);
  EXPECT_EQ(a.high, b.high);
  bool differs = false;
  for (std::uint64_t seed = 8; seed < 16 && !differs; ++seed) {
    const EffortInterval other = BootstrapEffortInterval(histogram, 200, 50, 100, 500, seed);
    differs = other.low != a.low || other.high != a.high;
  }
  EXPECT_TRUE(differs);
}

TEST(BootstrapEffortInterval, ContainsThePointEstimateOfARealisticHistogram) {
  const auto histogram = RealisticHistogram();
  const Effort point = EffortOf(histogram, 200, 50, 100);
  ASSERT_TRUE(point.has_value());
  const EffortInterval interval = BootstrapEffortInterval(histogram, 200, 50, 100);
  ASSERT_TRUE(interval.low.has_value());
  ASSERT_TRUE(interval.high.has_value());
  EXPECT_LE(*interval.low, *point);
  EXPECT_GE(*interval.high, *point);
  EXPECT_LT(*interval.low, *interval.high);
}

TEST(BootstrapEffortInterval, RefusesMoreSuccessesThanRuns) {
  const std::vector<std::uint64_t> histogram = {3, 4};
  EXPECT_THROW(BootstrapEffortInterval(histogram, 6, 2, 10), LabError);
}

}  // namespace
}  // namespace gep::lab
