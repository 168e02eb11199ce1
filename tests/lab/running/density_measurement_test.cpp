#include "lab/running/density_measurement.hpp"

#include <gtest/gtest.h>

#include "lab/analysis/statistics.hpp"
#include "support/kernel_paths.hpp"
#include "support/rule_programs.hpp"

namespace gep::lab {
namespace {

WordProgram Gkl() { return test_support::GklProgram(); }

// The published share of GKL on 10^4 binomial rows of 149 cells is 81.6%.
TEST(DensityMeasurement, GklAtItsPublishedShare) {
  const WordProgram gkl = Gkl();
  ASSERT_EQ(RuleOfProgram(gkl), FindNamedRule("gkl")->rule);
  const OutcomeCounts counts = MeasureDensity(gkl, RuleOfProgram(gkl), {});
  EXPECT_EQ(counts.Rows(), 10'000u);
  const Interval share = WilsonInterval(counts.correct, counts.Rows());
  EXPECT_LT(share.low, 0.816);
  EXPECT_GT(share.high, 0.816);
}

// The rows are fixed by the seed, so neither the job count nor the
// processor path changes a count; a row count that does not fill the last
// block is counted exactly.
TEST(DensityMeasurement, SameCountsForAnyJobsAndPath) {
  const WordProgram gkl = Gkl();
  const Rule rule = RuleOfProgram(gkl);
  for (const Density density : {Density::kBinomial, Density::kUniform}) {
    DensitySettings settings{.cells = 59, .rows = 1000, .density = density, .steps = 0, .seed = 9, .jobs = 1};
    const OutcomeCounts one = MeasureDensity(gkl, rule, settings, Kernels{});
    EXPECT_EQ(one.Rows(), 1000u);
    for (const int jobs : {2, 3}) {
      settings.jobs = jobs;
      for (const auto& [name, kernels] : test_support::KernelSets())
        EXPECT_EQ(MeasureDensity(gkl, rule, settings, kernels), one) << jobs << " jobs, " << name;
    }
    settings.seed = 10;
    EXPECT_NE(MeasureDensity(gkl, rule, settings), one) << "another seed, other rows";
  }
}

}  // namespace
}  // namespace gep::lab
