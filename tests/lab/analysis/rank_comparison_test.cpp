#include "lab/analysis/rank_comparison.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "lab/analysis/density_figures.hpp"

namespace gep::lab {
namespace {

// U by its definition, pair by pair: the pairs in which the variant's value is
// higher, a tie counting one half.
double PairwiseU(const std::vector<double>& variant, const std::vector<double>& baseline) {
  double u = 0.0;
  for (const double x : variant)
    for (const double y : baseline) u += x > y ? 1.0 : x == y ? 0.5 : 0.0;
  return u;
}

// Worked by hand:
// - a tie across the samples: pooled ranks 0.4 -> 1, 0.5 -> 2.5 twice, 0.6 -> 4,
//   0.7 -> 5, 0.8 -> 6; R1 = 11.5, U = 11.5 - 6 = 5.5, mean 4.5; one group of two
//   ties, variance 9/12 (7 - 6/30) = 5.1; z = 0.5 / sqrt(5.1); differences
//   -.3 -.2 -.1 0 .1 .1 .2 .2 .3, median 0.1;
// - apart, ten each: U = 100, mean 50, variance 100 x 21 / 12 = 175,
//   z = 49.5 / sqrt(175); the differences 0.2 + (i - j) / 100, median 0.2;
// - every value tied: no variance, no evidence: p = 1;
// - U one half from its mean (variance 2 x 4 / 12): the continuity correction
//   leaves z = 0.
TEST(CompareRanks, HandWorkedCasesWithTies) {
  const struct {
    const char* name;
    std::vector<double> variant, baseline;
    double u, mean, variance, z, p, shift;
  } cases[] = {
      {"a tie across", {0.5, 0.6, 0.7}, {0.4, 0.5, 0.8}, 5.5, 4.5, 5.1, 0.22140372138502384, 0.8247780950825133, 0.1},
      {"apart, the variant higher",
       {0.61, 0.62, 0.63, 0.64, 0.65, 0.66, 0.67, 0.68, 0.69, 0.70},
       {0.41, 0.42, 0.43, 0.44, 0.45, 0.46, 0.47, 0.48, 0.49, 0.50},
       100,
       50,
       175,
       3.7418482827913495,
       0.0001826717911095504,
       0.2},
      {"every value tied", {0.5, 0.5}, {0.5, 0.5, 0.5}, 3, 3, 0, 0, 1, 0},
      {"a half from the mean", {0.4, 0.6}, {0.5}, 1, 1, 2.0 / 3.0, 0, 1, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool swapped : {false, true}) {
      SCOPED_TRACE(swapped ? "swapped" : "as given");
      const std::vector<double>& variant = swapped ? c.baseline : c.variant;
      const std::vector<double>& baseline = swapped ? c.variant : c.baseline;
      const RankComparison r = CompareRanks(CountsOfShares(variant), CountsOfShares(baseline));
      const double pairs = static_cast<double>(variant.size() * baseline.size());
      EXPECT_EQ(r.n1, variant.size());
      EXPECT_EQ(r.n2, baseline.size());
      EXPECT_DOUBLE_EQ(r.u, swapped ? pairs - c.u : c.u);
      EXPECT_DOUBLE_EQ(r.u, PairwiseU(variant, baseline));
      EXPECT_DOUBLE_EQ(r.mean, c.mean);
      EXPECT_NEAR(r.variance, c.variance, 1e-12);
      EXPECT_NEAR(r.z, swapped ? -c.z : c.z, 1e-12);
      EXPECT_NEAR(r.pValue, c.p, 1e-12);
      EXPECT_NEAR(r.shift, swapped ? -c.shift : c.shift, 1e-12);
    }
  }
}

// The reference is the permutation distribution itself: every split of the 13
// pooled values into 6 and 7 (C(13, 6) = 1716 of them), U of each by pairs. The
// tie-corrected mean and variance are that distribution's exactly, and the
// normal p-value comes near its exact two-sided p, P(|U - mean| >= |U_obs -
// mean|) = 527 / 1716 = 0.30711.
TEST(CompareRanks, AgreesWithTheExactDistributionOfAllSplits) {
  const std::vector<double> variant = {0.50, 0.50, 0.60, 0.62, 0.80, 0.81};
  const std::vector<double> baseline = {0.48, 0.50, 0.50, 0.55, 0.60, 0.61, 0.70};
  std::vector<double> pooled = variant;
  pooled.insert(pooled.end(), baseline.begin(), baseline.end());
  const std::size_t n = pooled.size();
  std::vector<double> us;
  for (std::uint32_t mask = 0; mask < (1u << n); ++mask) {
    if (static_cast<std::size_t>(__builtin_popcount(mask)) != variant.size()) continue;
    std::vector<double> one, two;
    for (std::size_t i = 0; i < n; ++i) (mask >> i & 1 ? one : two).push_back(pooled[i]);
    us.push_back(PairwiseU(one, two));
  }
  ASSERT_EQ(us.size(), 1716u);
  double mean = 0.0, variance = 0.0;
  for (const double u : us) mean += u / static_cast<double>(us.size());
  for (const double u : us) variance += (u - mean) * (u - mean) / static_cast<double>(us.size());
  const double observed = PairwiseU(variant, baseline);
  std::size_t asFar = 0;
  for (const double u : us) asFar += std::fabs(u - mean) >= std::fabs(observed - mean) - 1e-9;
  const double exact = static_cast<double>(asFar) / static_cast<double>(us.size());
  EXPECT_NEAR(exact, 527.0 / 1716.0, 1e-12);

  const RankComparison r = CompareRanks(CountsOfShares(variant), CountsOfShares(baseline));
  EXPECT_DOUBLE_EQ(r.u, observed);
  EXPECT_NEAR(r.mean, mean, 1e-9);
  EXPECT_NEAR(r.variance, variance, 1e-9);
  EXPECT_NEAR(r.pValue, exact, 0.005);
  // 42 differences, the 21st and 22nd of them both 0.06.
  EXPECT_NEAR(r.shift, 0.06, 1e-12);
}

}  // namespace
}  // namespace gep::lab
