#include "random/range_draws.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "support/kernel_paths.hpp"

namespace gep {
namespace {

// An operator's draws in an order that depends on what it draws, like root
// transposition's, which skips its last draw when it finds no function.
template <std::size_t kRanges, class Draw>
void DrawLikeAnOperator(Draw&& draw, std::array<int, 300>& out) {
  for (std::size_t i = 0; i < out.size();) {
    const int first = draw(0);
    out[i++] = first;
    for (std::size_t k = 1; k < kRanges && i < out.size(); ++k)
      if (k + 1 < kRanges || first % 2 == 0) out[i++] = draw(k);
  }
}

template <std::size_t kRanges>
void ExpectSameDraws(const std::array<DrawRange, kRanges>& ranges, const char* name) {
  for (const auto& [path, use] : test_support::KernelSets())
    for (const std::uint32_t seed : {3u, 2024u}) {
      SCOPED_TRACE(testing::Message() << name << ", seed " << seed << ", " << path);
      std::uint32_t expectedState = seed, actualState = seed;
      SharedRandomSource byCall(expectedState), byDraws(actualState);
      std::array<int, 300> expected{}, actual{};
      DrawLikeAnOperator<kRanges>([&](std::size_t k) { return byCall.Uniform(ranges[k], 0); }, expected);
      {
        RangeDraws<kRanges> draws(byDraws, ranges, 64, use);
        DrawLikeAnOperator<kRanges>(draws, actual);
      }
      EXPECT_EQ(actual, expected);
      EXPECT_EQ(actualState, expectedState);
    }
}

// From the stream (the transpositions' ranges, one and three genes), and one
// at a time: a range beyond 99, more ranges than the stream keeps, a range
// with a negative end.
TEST(RangeDraws, DrawWhatUniformDrawsWhateverTheirSource) {
  ExpectSameDraws<3>({{{0, 0}, {1, 13}, {1, 3}}}, "root transposition");
  ExpectSameDraws<4>({{{0, 2}, {0, 44}, {1, 1}, {1, 3}}}, "insertion, three genes of head 5");
  ExpectSameDraws<3>({{{0, 0}, {0, 156}, {1, 3}}}, "a range beyond 99");
  ExpectSameDraws<5>({{{0, 0}, {1, 13}, {1, 3}, {0, 42}, {1, 11}}}, "five ranges");
  ExpectSameDraws<2>({{{-3, 5}, {1, 3}}}, "a negative end");
}

}  // namespace
}  // namespace gep
