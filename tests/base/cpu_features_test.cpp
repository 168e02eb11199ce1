/*
 * Checks that FeaturesToUse clears every feature only for the exact text "1". Other text, padded
 * or repeated, or null, keeps the given features unchanged.
 */
#include "base/cpu_features.hpp"

#include <gtest/gtest.h>

namespace gep {
namespace {

constexpr CpuFeatures kEverything{true, true, true, true};

TEST(CpuFeatures, OnlyPortableOneSwitchesEveryFeatureOff) {
  EXPECT_EQ(FeaturesToUse("1", kEverything), CpuFeatures{});
  for (const char* other : {"0", "", "yes", "true", "1 ", " 1", "11"})
    EXPECT_EQ(FeaturesToUse(other, kEverything), kEverything) << "'" << other << "'";
  EXPECT_EQ(FeaturesToUse(nullptr, kEverything), kEverything);
  const CpuFeatures some{false, true, false, true};
  EXPECT_EQ(FeaturesToUse(nullptr, some), some);
}

}  // namespace
}  // namespace gep
