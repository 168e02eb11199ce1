#include "random/residue_stream.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace gep {
namespace {

// Long series of draws across many blocks, with and without an excluded value,
// must be the draws and the final state of calling Uniform one at a time, for
// intervals whose Uniform reduces modulo 100.
TEST(ResidueStream, DrawsWhatUniformDrawsAndLeavesTheSameState) {
  struct Case {
    int lo, hi;
  };
  for (const CpuFeatures& use : {DetectCpuFeatures(), CpuFeatures{}})
  for (const Case c : {Case{25, 31}, Case{1, 31}, Case{10, 10}, Case{99, 99}, Case{0, 99}, Case{0, 10}}) {
    for (const std::uint32_t seed : {1u, 99u, 1700000000u}) {
      std::uint32_t expectedState = seed, actualState = seed;
      SharedRandomSource byCall(expectedState), byStream(actualState);
      {
        ResidueStream stream(byStream, use);
        for (int draw = 0; draw < 3000; ++draw) {
          // With a single value in the interval, excluding it would never end.
          const int excluded = draw % 3 == 0 || c.lo == c.hi ? -1 : c.lo + draw % (c.hi - c.lo + 1);
          int expected;
          do expected = byCall.Uniform(c.lo, c.hi, 0);
          while (expected == excluded);
          ASSERT_EQ(stream.DrawOtherThan(c.lo, c.hi, excluded), expected)
              << c.lo << ".." << c.hi << " seed " << seed << " draw " << draw << " avx2 " << use.avx2;
        }
      }
      EXPECT_EQ(actualState, expectedState) << c.lo << ".." << c.hi << " seed " << seed;
    }
  }
}

// A stream that draws nothing leaves the generator where it was.
TEST(ResidueStream, DrawingNothingLeavesTheState) {
  std::uint32_t state = 42;
  SharedRandomSource random(state);
  { ResidueStream stream(random); }
  EXPECT_EQ(state, 42u);
}

}  // namespace
}  // namespace gep
