#include "base/cpu_features.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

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

// The suite also runs with GEP_PORTABLE=1; either way the process uses what
// its environment asks for.
TEST(CpuFeatures, TheProcessUsesWhatItsEnvironmentAsksFor) {
  const char* portable = std::getenv("GEP_PORTABLE");
  EXPECT_EQ(UsedCpuFeatures(), FeaturesToUse(portable, DetectCpuFeatures()));
  if (portable != nullptr && std::string_view(portable) == "1") {
    EXPECT_EQ(UsedCpuFeatures(), CpuFeatures{});
  }
  EXPECT_EQ(&UsedCpuFeatures(), &UsedCpuFeatures());
}

}  // namespace
}  // namespace gep
