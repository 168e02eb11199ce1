#include "random/residue_stream.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "support/kernel_paths.hpp"

namespace gep {
namespace {

struct Interval {
  int lo, hi;
};

// Draws cycle through the intervals of a schedule, in their order; point
// mutation alternates between a head and a tail interval in no set order.
struct Schedule {
  std::vector<Interval> intervals;
  const char* name;
};

// One interval at a time, including the full and the single-value ones, two
// as point mutation has them, and more than the stream keeps bits for.
const std::vector<Schedule> kSchedules = {
    {{{25, 31}}, "tails"},
    {{{1, 31}}, "heads"},
    {{{10, 10}}, "single value 10"},
    {{{99, 99}}, "single value 99"},
    {{{0, 99}}, "every residue"},
    {{{0, 10}}, "0..10"},
    {{{1, 31}, {25, 31}, {25, 31}}, "heads and tails"},
    {{{25, 31}, {1, 31}, {1, 31}, {25, 31}, {25, 31}, {25, 31}}, "tails and heads"},
    {{{0, 99}, {50, 50}}, "every residue and a single one"},
    {{{1, 31}, {25, 31}, {40, 60}, {0, 99}, {25, 31}, {7, 12}}, "four intervals"},
};

// The value a draw excludes: none, the low end, the high end or one inside
// the interval, or a value no draw returns.
int ExcludedFor(const Interval& i, int draw) {
  switch (draw % 5) {
    case 0: return -1;
    case 1: return i.lo;
    case 2: return i.hi;
    case 3: return i.lo + draw % (i.hi - i.lo + 1);
    default: return 100;
  }
}

// Long series of draws across many blocks must be the draws and the final
// state of calling Uniform one at a time, for intervals whose Uniform reduces
// modulo 100.
TEST(ResidueStream, DrawsWhatUniformDrawsAndLeavesTheSameState) {
  for (const auto& [path, use] : test_support::KernelSets()) {
    for (const Schedule& schedule : kSchedules) {
      for (const std::uint32_t seed : {1u, 99u, 1700000000u}) {
        SCOPED_TRACE(testing::Message() << schedule.name << ", seed " << seed << ", " << path);
        std::uint32_t expectedState = seed, actualState = seed;
        SharedRandomSource byCall(expectedState), byStream(actualState);
        {
          ResidueStream stream(byStream, use);
          for (int draw = 0; draw < 3000; ++draw) {
            const Interval& i = schedule.intervals[static_cast<std::size_t>(draw) % schedule.intervals.size()];
            // With a single value in the interval, excluding it would never end.
            const int excluded = i.lo == i.hi ? -1 : ExcludedFor(i, draw);
            int expected;
            do expected = byCall.Uniform(i.lo, i.hi, 0);
            while (expected == excluded);
            ASSERT_EQ(stream.DrawOtherThan(i.lo, i.hi, excluded), expected) << "draw " << draw;
          }
        }
        EXPECT_EQ(actualState, expectedState);
      }
    }
  }
}

// Draws by slot, from ranges modulo 10 (a last digit of the residue) and
// modulo 100, in blocks of several lengths: the draws and the final state of
// calling Uniform one at a time.
TEST(ResidueStream, DrawsBySlotWhatUniformDraws) {
  const std::vector<Interval> ranges = {{0, 0}, {1, 3}, {1, 13}, {0, 42}, {9, 9}, {0, 99}, {5, 9}, {99, 99}};
  for (const auto& [path, use] : test_support::KernelSets())
    for (const int block : {64, 256, 1024})
      for (const std::uint32_t seed : {1u, 1700000000u}) {
        SCOPED_TRACE(testing::Message() << "block " << block << ", seed " << seed << ", " << path);
        // Four ranges a stream, the most it keeps; in every order across the stream.
        for (std::size_t group = 0; group < ranges.size(); group += 4) {
          std::uint32_t expectedState = seed, actualState = seed;
          SharedRandomSource byCall(expectedState), byStream(actualState);
          {
            ResidueStream stream(byStream, use, block);
            std::vector<int> slots;
            for (std::size_t k = group; k < group + 4; ++k) {
              slots.push_back(stream.SlotOf(ranges[k].lo, ranges[k].hi));
              ASSERT_NE(slots.back(), ResidueStream::kNoSlot);
            }
            int taken = stream.Taken();
            for (int draw = 0; draw < 2000; ++draw) {
              const std::size_t k = static_cast<std::size_t>(draw * 7 % 11) % 4;
              const Interval& i = ranges[group + k];
              ASSERT_EQ(stream.DrawIn(slots[k], taken), byCall.Uniform(i.lo, i.hi, 0))
                  << "draw " << draw << " of " << i.lo << ".." << i.hi;
            }
            stream.Take(taken);
          }
          EXPECT_EQ(actualState, expectedState);
        }
      }
}

// The AVX-512 path against the others on many states and every block
// length: each path draws the same by slot, from ranges modulo 100 and 10,
// and leaves the same state.
TEST(ResidueStream, TheAvx512PathDrawsWhatTheOtherPathsDraw) {
  if (!DetectCpuFeatures().avx512) GTEST_SKIP() << "no AVX-512 on this processor";
  const std::vector<test_support::KernelSet> paths = test_support::KernelSets();
  const std::vector<std::vector<Interval>> rangeSets = {
      {{25, 31}, {1, 31}, {0, 0}, {1, 3}}, {{0, 99}, {99, 99}, {5, 9}, {0, 9}}, {{0, 14}, {50, 50}, {9, 9}, {2, 7}}};
  std::mt19937 seeds(17);
  for (int round = 0; round < 40; ++round) {
    const std::uint32_t seed = static_cast<std::uint32_t>(seeds());
    for (int block = 64; block <= ResidueStream::kMaxBlock; block += 64)
      for (const std::vector<Interval>& ranges : rangeSets) {
        std::vector<std::vector<int>> drawn;
        std::vector<std::uint32_t> states;
        for (const auto& [path, use] : paths) {
          std::uint32_t state = seed;
          SharedRandomSource random(state);
          std::vector<int> values;
          {
            ResidueStream stream(random, use, block);
            std::vector<int> slots;
            for (const Interval& i : ranges) slots.push_back(stream.SlotOf(i.lo, i.hi));
            int taken = stream.Taken();
            for (int draw = 0; draw < 3 * block / 8; ++draw)
              values.push_back(stream.DrawIn(slots[static_cast<std::size_t>(draw % 3 + draw % 2)], taken));
            stream.Take(taken);
          }
          drawn.push_back(values);
          states.push_back(state);
        }
        for (std::size_t p = 1; p < paths.size(); ++p) {
          ASSERT_EQ(drawn[p], drawn[0]) << paths[p].name << " against " << paths[0].name << ", seed " << seed
                                        << ", block " << block << ", ranges from " << ranges[0].lo;
          ASSERT_EQ(states[p], states[0]) << paths[p].name << ", seed " << seed << ", block " << block;
        }
      }
  }
}

// A fifth range finds no slot; a range seen before finds its own.
TEST(ResidueStream, KeepsFourRanges) {
  std::uint32_t state = 5;
  SharedRandomSource random(state);
  ResidueStream stream(random);
  const std::vector<Interval> ranges = {{0, 0}, {1, 3}, {1, 13}, {0, 42}};
  std::vector<int> slots;
  for (const Interval& i : ranges) slots.push_back(stream.SlotOf(i.lo, i.hi));
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(stream.SlotOf(1, 13), 2);
  EXPECT_EQ(stream.SlotOf(2, 13), ResidueStream::kNoSlot);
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
