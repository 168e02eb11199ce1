#include "random/skip_ahead.hpp"
#include "support/kernel_paths.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>

#include "support/draw_interval.hpp"

namespace gep {
namespace {

using Interval = test_support::DrawInterval;

// Narrow intervals at every modulus, the single-value ones, a few wide ones,
// and bounds that only the one-at-a-time way can take.
constexpr Interval kIntervals[] = {
    {10, 0, 0},       {10, 1, 2},       {10, 9, 0},        {100, 25, 6},      {100, 1, 10},
    {100, 1, 12},     {100, 99, 0},     {100, 0, 99},      {1000, 0, 0},      {1000, 900, 99},
    {10000, 9999, 0}, {10000, 1, 4599}, {32768, 32767, 0}, {32768, 10000, 5}, {100, 0xFFFFFFF9u, 12},
};

TEST(SkipAhead, EveryPathStopsWhereOneAtATimeStops) {
  for (const auto& [path, kernels] : test_support::KernelSets())
    for (const Interval& i : kIntervals) {
      std::uint32_t serial = 1, other = 1;
      for (int draw = 0; draw < 2000; ++draw) {
        serial = SkipToAccepted(serial, i.modulus, i.low, i.width, Kernels{});
        other = SkipToAccepted(other, i.modulus, i.low, i.width, kernels);
        ASSERT_EQ(other, serial) << path << ", modulus " << i.modulus << " low " << i.low << " width " << i.width
                                 << " draw " << draw;
      }
    }
}

// The state returned is the first accepted one: every state in between was
// rejected.
TEST(SkipAhead, StopsAtTheFirstAcceptedState) {
  for (const Interval& i : kIntervals) {
    std::uint32_t state = 12345;
    for (int draw = 0; draw < 200; ++draw) {
      const std::uint32_t next = SkipToAccepted(state, i.modulus, i.low, i.width);
      std::uint32_t s = state;
      for (;;) {
        s = s * 214013u + 2531011u;
        const std::uint32_t raw = (s >> 16) & 0x7FFFu;
        const std::uint32_t r = i.modulus == 32768 ? raw : raw % static_cast<std::uint32_t>(i.modulus);
        if (r - i.low <= i.width) break;
        ASSERT_NE(s, next) << "stopped at a rejected state";
      }
      ASSERT_EQ(next, s) << "modulus " << i.modulus << " low " << i.low << " width " << i.width;
      state = next;
    }
  }
}

}  // namespace
}  // namespace gep
