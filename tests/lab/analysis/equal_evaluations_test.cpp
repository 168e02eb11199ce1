#include "lab/analysis/equal_evaluations.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace gep::lab {
namespace {

// 10 runs over 10 generations: first successes at generations 0, 2, 2, 2 and
// 3; P is 0.1, 0.1, 0.4, 0.5, then one point for 0.5 through generation 9.
std::vector<CumulativeSuccess> HandMadeCurve() {
  const std::vector<std::uint64_t> histogram = {1, 0, 3, 1};
  return CumulativeSuccessCurve(histogram, 10, 10);
}

TEST(EvaluationBudget, IsPopulationTimesGenerationsWithoutOverflow) {
  EXPECT_EQ(EvaluationBudget(100, 100), 10000u);
  EXPECT_EQ(EvaluationBudget(100000, 100000), 10000000000u);
}

TEST(SuccessAtEvaluations, TakesTheLastGenerationTheBudgetPaysFor) {
  const auto curve = HandMadeCurve();
  ASSERT_EQ(curve.back().through, 9);
  const struct {
    std::uint64_t evaluations;
    std::uint64_t successes;  // of 10 runs
  } cases[] = {
      {50, 1},          // exactly generation 0
      {149, 1},         // between generations 1 and 2
      {150, 4},         // exactly generation 2
      {175, 4},         //
      {200, 5},         // generation 3
      {300, 5},         // generation 5, inside the curve's last point
      {500, 5},         // generation 9, the last
      {1000000000, 5},  // beyond the runs' own budget: their last generation
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.evaluations);
    const std::optional<Proportion> p = SuccessAtEvaluations(curve, 50, c.evaluations);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->successes, c.successes);
    EXPECT_EQ(p->trials, 10u);
  }
}

TEST(SuccessAtEvaluations, NoneBelowTheCostOfGenerationZero) {
  const auto curve = HandMadeCurve();
  EXPECT_FALSE(SuccessAtEvaluations(curve, 50, 49).has_value());
  EXPECT_FALSE(SuccessAtEvaluations(curve, 50, 0).has_value());
}

TEST(EffortByGeneration, IsPopulationTimesGenerationsTimesRunsNeeded) {
  const auto efforts = EffortByGeneration(HandMadeCurve(), 50, 10);
  // RunsNeeded: 44 at P = 0.1, 10 at 0.4, 7 at 0.5.
  const std::vector<std::optional<std::uint64_t>> expected = {50 * 1 * 44, 50 * 2 * 44, 50 * 3 * 10, 50 * 4 * 7,
                                                              50 * 5 * 7,  50 * 6 * 7,  50 * 7 * 7,  50 * 8 * 7,
                                                              50 * 9 * 7,  50 * 10 * 7};
  EXPECT_EQ(efforts, expected);
}

TEST(EffortByGeneration, NoneWhileNoRunHasSucceeded) {
  const std::vector<std::uint64_t> histogram = {0, 0, 2};
  const auto efforts = EffortByGeneration(CumulativeSuccessCurve(histogram, 4, 4), 20, 4);
  // P = 0.5 from generation 2: 7 runs.
  const std::vector<std::optional<std::uint64_t>> expected = {std::nullopt, std::nullopt, 20 * 3 * 7, 20 * 4 * 7};
  EXPECT_EQ(efforts, expected);
}

}  // namespace
}  // namespace gep::lab
