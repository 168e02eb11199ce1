#include "lab/analysis/variant_statistics.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

using Runs = std::vector<std::optional<int>>;

// Runs with the given first successes followed by `failures` runs without one.
Runs MakeRuns(const std::vector<int>& firstSuccesses, int failures) {
  Runs runs(firstSuccesses.begin(), firstSuccesses.end());
  runs.insert(runs.end(), static_cast<std::size_t>(failures), std::nullopt);
  return runs;
}

// The six worked examples of the hybrid score interval for a difference of
// independent proportions (Newcombe 1998, method 10), as published to four places.
TEST(CompareRates, NewcombeIntervalMatchesThePublishedExamples) {
  const struct {
    std::uint64_t x1, n1, x2, n2;
    double low, high;
  } cases[] = {
      {56, 70, 48, 80, 0.0524, 0.3339}, {9, 10, 3, 10, 0.1705, 0.8090},  {6, 7, 2, 7, 0.0582, 0.8062},
      {5, 56, 0, 29, -0.0381, 0.1926},  {0, 10, 0, 20, -0.1611, 0.2775}, {10, 10, 0, 20, 0.6791, 1.0000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "/" << c.n1 << " - " << c.x2 << "/" << c.n2);
    const RateComparison r = CompareRates(c.x1, c.n1, c.x2, c.n2);
    EXPECT_DOUBLE_EQ(r.difference, static_cast<double>(c.x1) / c.n1 - static_cast<double>(c.x2) / c.n2);
    EXPECT_NEAR(r.interval.low, c.low, 5e-5);
    EXPECT_NEAR(r.interval.high, c.high, 5e-5);
  }
}

TEST(CompareRates, IntervalTurnsWithTheOrderOfTheGroups) {
  const RateComparison forward = CompareRates(56, 70, 48, 80);
  const RateComparison backward = CompareRates(48, 80, 56, 70);
  EXPECT_NEAR(backward.interval.low, -forward.interval.high, 1e-12);
  EXPECT_NEAR(backward.interval.high, -forward.interval.low, 1e-12);
  EXPECT_NEAR(backward.pValue, forward.pValue, 1e-15);
}

// By hand, pooled z = (p1 - p2) / sqrt(p(1 - p)(1/n1 + 1/n2)), P = erfc(|z| / sqrt 2):
//   15/20 vs 5/20: p = 20/40 = 0.5, se = sqrt(0.25 * 0.1) = 0.158114, z = 0.5 / se = 3.162278,
//                  P = 0.0015654
//   56/70 vs 48/80: p = 104/150 = 0.693333, se = sqrt(0.693333 * 0.306667 * 0.0267857) = 0.0754664,
//                  z = 0.2 / se = 2.650172, P = 0.0080451
//   10/40 vs 10/40: z = 0, P = 1
//   7/7 vs 9/9 and 0/5 vs 0/8: no variance, no evidence of a difference, P = 1
TEST(CompareRates, TwoProportionTestMatchesHandComputedValues) {
  const struct {
    std::uint64_t x1, n1, x2, n2;
    double z, p;
  } cases[] = {
      {15, 20, 5, 20, 3.162278, 0.0015654},
      {56, 70, 48, 80, 2.650172, 0.0080451},
      {5, 20, 15, 20, -3.162278, 0.0015654},
      {10, 40, 10, 40, 0.0, 1.0},
      {7, 7, 9, 9, 0.0, 1.0},
      {0, 5, 0, 8, 0.0, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "/" << c.n1 << " vs " << c.x2 << "/" << c.n2);
    const RateComparison r = CompareRates(c.x1, c.n1, c.x2, c.n2);
    EXPECT_NEAR(r.z, c.z, 5e-6);
    EXPECT_NEAR(r.pValue, c.p, 5e-8);
  }
}

// ceil(ln 0.01 / ln(1 - p)) by hand:
//   p 0.1: 4.60517 / 0.10536 = 43.71 -> 44      p 0.3: 4.60517 / 0.35667 = 12.91 -> 13
//   p 0.4: 4.60517 / 0.51083 = 9.015 -> 10      p 0.5: 4.60517 / 0.69315 = 6.644 -> 7
//   p 0.9: exactly 2, since 0.1^2 = 0.01        p 0.99: exactly 1
TEST(RunsNeeded, MatchesHandComputedCounts) {
  const struct {
    double p;
    std::optional<std::uint64_t> runs;
  } cases[] = {{0.0, std::nullopt}, {0.1, 44},  {0.3, 13}, {0.4, 10},  {0.5, 7}, {0.9, 2},
               {0.99, 1},           {0.999, 1}, {1.0, 1},  {0.01, 459}};
  for (const auto& c : cases) EXPECT_EQ(RunsNeeded(c.p), c.runs) << "p " << c.p;
}

// Ten runs of population 10 over 5 generations; successes first at 1, 2, 2 and 4:
//   g   P(g)  runs needed  population * (g + 1) * runs
//   0   0.0   inf          inf
//   1   0.1   44           10 * 2 * 44 = 880
//   2   0.3   13           10 * 3 * 13 = 390   <- minimum
//   3   0.3   13           10 * 4 * 13 = 520
//   4   0.4   10           10 * 5 * 10 = 500
TEST(MinimumEffort, OfAConstructedCurve) {
  const Runs runs = MakeRuns({1, 2, 2, 4}, 6);
  const auto curve = CumulativeSuccessCurve(runs, 5);
  ASSERT_EQ(curve.size(), 5u);
  const std::uint64_t successesBy[] = {0, 1, 3, 3, 4};
  for (int g = 0; g < 5; ++g) {
    EXPECT_EQ(curve[g].generation, g);
    EXPECT_EQ(curve[g].probability.successes, successesBy[g]);
    EXPECT_EQ(curve[g].probability.trials, 10u);
  }
  const ComputationalEffort effort = MinimumEffort(curve, 10);
  EXPECT_EQ(effort.effort, 390u);
  EXPECT_EQ(effort.generation, 2);
  EXPECT_EQ(effort.runsNeeded, 13u);
  EXPECT_EQ(FormatEffort(effort), "390");
}

TEST(MinimumEffort, InfiniteWithoutSuccessAndOneRunWhenCertain) {
  const ComputationalEffort none = MinimumEffort(CumulativeSuccessCurve(MakeRuns({}, 4), 3), 50);
  EXPECT_FALSE(none.effort);
  EXPECT_FALSE(none.generation);
  EXPECT_EQ(FormatEffort(none), "inf");

  // Every run succeeds at generation 3: one run of 5 * 4 individuals.
  const ComputationalEffort certain = MinimumEffort(CumulativeSuccessCurve(MakeRuns({3, 3, 3, 3}, 0), 6), 5);
  EXPECT_EQ(certain.effort, 20u);
  EXPECT_EQ(certain.generation, 3);
  EXPECT_EQ(certain.runsNeeded, 1u);
}

// Nine of ten runs succeed at generation 0: 2 runs of 7 at g = 0 (14); g = 1
// costs 7 * 2 * 2 = 28, so the tie-free minimum stays at 0. With P = 0.5 at
// g = 0 (7 runs, 7 * 1 * 7 = 49) and P = 1 at g = 6 (7 * 7 * 1 = 49) the
// first generation of the tie is reported.
TEST(MinimumEffort, ReportsTheFirstGenerationOfTheMinimum) {
  const ComputationalEffort early =
      MinimumEffort(CumulativeSuccessCurve(MakeRuns({0, 0, 0, 0, 0, 0, 0, 0, 0}, 1), 2), 7);
  EXPECT_EQ(early.effort, 14u);
  EXPECT_EQ(early.generation, 0);
  const ComputationalEffort tie = MinimumEffort(CumulativeSuccessCurve(MakeRuns({0, 6}, 0), 7), 7);
  EXPECT_EQ(tie.effort, 49u);
  EXPECT_EQ(tie.generation, 0);
}

TEST(CumulativeSuccessCurve, BandIsTheWilsonIntervalOfEachGeneration) {
  // 0/10, 1/10, 5/10, 10/10: the Wilson bounds tabulated to four places.
  const auto curve = CumulativeSuccessCurve(MakeRuns({1, 2, 2, 2, 2, 3, 3, 3, 3, 3}, 0), 4);
  const struct {
    double rate, low, high;
  } expected[] = {{0.0, 0.0, 0.2775}, {0.1, 0.0179, 0.4042}, {0.5, 0.2366, 0.7634}, {1.0, 0.7225, 1.0}};
  for (int g = 0; g < 4; ++g) {
    SCOPED_TRACE(g);
    EXPECT_DOUBLE_EQ(curve[g].probability.rate, expected[g].rate);
    EXPECT_NEAR(curve[g].probability.interval.low, expected[g].low, 5e-5);
    EXPECT_NEAR(curve[g].probability.interval.high, expected[g].high, 5e-5);
  }
}

TEST(CumulativeSuccessCurve, RefusesAFirstSuccessBeyondTheGenerations) {
  EXPECT_THROW(CumulativeSuccessCurve(MakeRuns({0, 5}, 1), 5), LabError);
  EXPECT_THROW(CumulativeSuccessCurve(MakeRuns({-1}, 1), 5), LabError);
  EXPECT_NO_THROW(CumulativeSuccessCurve(MakeRuns({0, 4}, 1), 5));
}

TEST(FirstSuccess, MeanAndMedianOverTheSuccessfulRunsOnly) {
  const struct {
    Runs runs;
    std::size_t count;
    std::optional<double> mean, median;
  } cases[] = {
      {MakeRuns({}, 3), 0, std::nullopt, std::nullopt}, {MakeRuns({7}, 2), 1, 7.0, 7.0},
      {MakeRuns({9, 1, 4}, 5), 3, 14.0 / 3.0, 4.0},  // sorted 1 4 9
      {MakeRuns({10, 2, 30, 6}, 0), 4, 12.0, 8.0},   // sorted 2 6 10 30: (6 + 10) / 2
      {MakeRuns({0, 0, 99, 99, 99}, 1), 5, 59.4, 99.0},
  };
  for (const auto& c : cases) {
    const FirstSuccessGenerations summary = SummariseFirstSuccess(c.runs);
    EXPECT_EQ(summary.successfulRuns, c.count);
    ASSERT_EQ(summary.mean.has_value(), c.mean.has_value());
    if (c.mean) {
      EXPECT_DOUBLE_EQ(*summary.mean, *c.mean);
      EXPECT_DOUBLE_EQ(*summary.median, *c.median);
    }
  }
}

TEST(SummariseVariant, PoolsEveryRun) {
  // 22 of 100 runs: Wilson 0.1500..0.3107.
  std::vector<int> successes(22, 10);
  successes[0] = 3;
  const VariantStatistics s = SummariseVariant(MakeRuns(successes, 78), 20, 100);
  EXPECT_EQ(s.success.successes, 22u);
  EXPECT_EQ(s.success.trials, 100u);
  EXPECT_DOUBLE_EQ(s.success.rate, 0.22);
  EXPECT_NEAR(s.success.interval.low, 0.1500, 5e-5);
  EXPECT_NEAR(s.success.interval.high, 0.3107, 5e-5);
  EXPECT_EQ(s.firstSuccess.successfulRuns, 22u);
  EXPECT_DOUBLE_EQ(*s.firstSuccess.median, 10.0);
  ASSERT_EQ(s.curve.size(), 20u);
  EXPECT_EQ(s.curve[3].probability.successes, 1u);
  EXPECT_EQ(s.curve[19].probability.successes, 22u);
  // g = 10, P = 0.22: ceil(4.60517 / 0.24846) = ceil(18.53) = 19 runs, 100 * 11 * 19 = 20900;
  // g = 3, P = 0.01 needs 459 runs, 100 * 4 * 459 = 183600.
  EXPECT_EQ(s.effort.effort, 20900u);
  EXPECT_EQ(s.effort.generation, 10);
}

// A summary keeps a histogram of first successes as long as the records
// show them; its curve is that long, one point standing for the generations
// after, and gives the same effort as a point for every generation.
TEST(CumulativeSuccessCurve, FromAHistogramEndsWhereTheRecordsDo) {
  const struct {
    std::vector<std::uint64_t> firstAt;
    std::uint64_t runs;
    int generations;
    std::size_t points;
  } cases[] = {
      {{}, 4, 1000, 1},            // no success: one point for all
      {{1, 0, 2}, 10, 1000, 4},    // three generations held, then the rest
      {{0, 0, 0, 0, 1}, 5, 5, 5},  // held to the last generation: nothing to join
      {{0, 1, 1, 2}, 10, 5, 5},    // least at the last held, one before the end
      {{0, 9}, 10, 7, 3},          // certain-ish early, long flat tail
      {{0, 0, 0, 0, 0, 0, 9}, 10, 7, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.firstAt) + " of " + std::to_string(c.generations));
    const auto curve = CumulativeSuccessCurve(c.firstAt, c.runs, c.generations);
    ASSERT_EQ(curve.size(), c.points);
    EXPECT_EQ(curve.front().generation, 0);
    EXPECT_EQ(curve.back().through, c.generations - 1);
    for (std::size_t i = 1; i < curve.size(); ++i) EXPECT_EQ(curve[i].generation, curve[i - 1].through + 1);
    Runs runs;
    for (std::size_t g = 0; g < c.firstAt.size(); ++g)
      runs.insert(runs.end(), static_cast<std::size_t>(c.firstAt[g]), static_cast<int>(g));
    std::uint64_t successes = 0;
    for (const std::uint64_t n : c.firstAt) successes += n;
    runs.insert(runs.end(), static_cast<std::size_t>(c.runs - successes), std::nullopt);
    const auto everyGeneration = CumulativeSuccessCurve(runs, c.generations);
    ASSERT_EQ(everyGeneration.size(), static_cast<std::size_t>(c.generations));
    for (const CumulativeSuccess& point : curve)
      for (int g = point.generation; g <= point.through; ++g)
        EXPECT_EQ(point.probability.successes, everyGeneration[static_cast<std::size_t>(g)].probability.successes);
    const ComputationalEffort joined = MinimumEffort(curve, 10);
    const ComputationalEffort each = MinimumEffort(everyGeneration, 10);
    EXPECT_EQ(joined.effort, each.effort);
    EXPECT_EQ(joined.generation, each.generation);
    EXPECT_EQ(joined.runsNeeded, each.runsNeeded);
    EXPECT_EQ(joined.atBudgetEnd, each.atBudgetEnd);
  }
}

}  // namespace
}  // namespace gep::lab
