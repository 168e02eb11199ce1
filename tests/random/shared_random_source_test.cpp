#include "random/shared_random_source.hpp"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

namespace gep {
namespace {

// Far more raw values than any interval used here needs on average; a call
// that goes past it is a fault in its own right.
constexpr int kDrawLimit = 1'000'000;

struct Draw {
  int value;
  int consumed;         // raw values taken from the generator
  std::uint32_t state;  // generator state afterwards
};

// The sampler written out step by step: pick the chain of remainders by hi,
// apply each one only when the raw value is at least its divisor, and draw
// again while the result lies outside [lo, hi].
Draw ReferenceUniform(std::uint32_t state, int lo, int hi, int previous) {
  if (hi > 32768) return {previous, 0, state};
  constexpr std::array<int, 6> kDivisors = {30000, 20000, 10000, 1000, 100, 10};
  const int steps = hi <= 9 ? 6 : hi <= 99 ? 5 : hi <= 999 ? 4 : hi <= 9999 ? 3 : 0;
  SharedRandomSource raw(state);
  for (int consumed = 1; consumed <= kDrawLimit; ++consumed) {
    int r = raw.Next();
    for (int i = 0; i < steps; ++i) {
      if (r >= kDivisors[static_cast<std::size_t>(i)]) r %= kDivisors[static_cast<std::size_t>(i)];
    }
    if (r >= lo && r <= hi) return {r, consumed, state};
  }
  ADD_FAILURE() << "reference draw for [" << lo << ", " << hi << "] did not end";
  return {previous, kDrawLimit, state};
}

// Number of Next() steps that lead from one state to another (limit + 1 when
// the target is not reached within the limit).
int StepsBetween(std::uint32_t from, std::uint32_t to, int limit) {
  std::uint32_t at = from;
  SharedRandomSource walker(at);
  for (int steps = 0; steps <= limit; ++steps) {
    if (at == to) return steps;
    walker.Next();
  }
  return limit + 1;
}

TEST(SharedRandomSource, NextAfterSeedOne) {
  std::uint32_t state = 0;
  SharedRandomSource random(state);
  random.Seed(1);
  for (int expected : {41, 18467, 6334, 26500, 19169, 15724}) EXPECT_EQ(random.Next(), expected);
}

TEST(SharedRandomSource, UniformOneToTwentyFourAfterSeedOneTakesSixRawValues) {
  std::uint32_t state = 0;
  SharedRandomSource random(state);
  random.Seed(1);
  EXPECT_EQ(random.Uniform(1, 24, 0), 24);

  std::uint32_t expectedState = 0;
  SharedRandomSource raw(expectedState);
  raw.Seed(1);
  for (int i = 0; i < 6; ++i) raw.Next();
  EXPECT_EQ(state, expectedState);
}

// Worked out by hand from the raw values after Seed(1):
// 41 18467 6334 26500 19169 15724 11478 29358 26962 24464 5705 28145 23281
// 16827 9961 491 ...
struct LiteralCase {
  int lo;
  int hi;
  int expected;
  int consumed;
};

TEST(SharedRandomSource, UniformAfterSeedOneMatchesHandWorkedDraws) {
  constexpr std::array<LiteralCase, 7> kCases = {{
      {1, 24, 24, 6},
      {1, 10, 5, 11},            // modulus 100: 41 67 34 0 69 24 78 58 62 64 are rejected
      {100, 1000, 491, 16},      // modulus 10000: 467 by modulus 1000 would be taken at draw 2
      {0, 0, 0, 4},              // the first raw value ending in 0 is 26500
      {5, 9, 7, 2},              // modulus 10
      {25, 31, 27, 14},          // 16827 is the first to end in 25..31
      {20000, 32768, 26500, 4},  // raw value unreduced
  }};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "Uniform(" << c.lo << ", " << c.hi << ")");
    std::uint32_t state = 1;
    SharedRandomSource random(state);
    EXPECT_EQ(random.Uniform(c.lo, c.hi, 0), c.expected);
    EXPECT_EQ(StepsBetween(1, state, 100), c.consumed);
  }
}

TEST(SharedRandomSource, HiAbove32768ReturnsPreviousWithoutDrawing) {
  constexpr std::array<std::pair<int, int>, 5> kCases = {{
      {0, 40000},
      {1, 32769},
      {0, INT_MAX},
      {-5, 50000},
      {40000, 40000},
  }};
  for (const auto& [lo, hi] : kCases) {
    for (int previous : {0, 17, -3, 40000, INT_MIN}) {
      SCOPED_TRACE(testing::Message() << "Uniform(" << lo << ", " << hi << ", " << previous << ")");
      std::uint32_t state = 123456789u;
      SharedRandomSource random(state);
      EXPECT_EQ(random.Uniform(lo, hi, previous), previous);
      EXPECT_EQ(state, 123456789u);
    }
  }
}

// The modulus follows hi alone: every raw value that a call consumes is
// reduced by M, all but the last fall outside [lo, hi], and the last one
// reduced is the result.
struct ModulusCase {
  int lo;
  int hi;
  int modulus;
};

TEST(SharedRandomSource, ModulusIsChosenByHi) {
  constexpr std::array<ModulusCase, 12> kCases = {{
      {0, 0, 10},
      {1, 9, 10},
      {-4, 9, 10},
      {1, 10, 100},
      {0, 99, 100},
      {1, 100, 1000},
      {100, 999, 1000},
      {1, 1000, 10000},
      {1, 4600, 10000},
      {9000, 9999, 10000},
      {1, 10000, 32768},
      {32767, 32768, 32768},
  }};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "Uniform(" << c.lo << ", " << c.hi << ")");
    std::uint32_t state = 20240607u;
    SharedRandomSource random(state);
    for (int call = 0; call < 200; ++call) {
      std::uint32_t replay = state;
      const int value = random.Uniform(c.lo, c.hi, call);
      SharedRandomSource raw(replay);
      int reduced = raw.Next() % c.modulus;
      int consumed = 1;
      while (replay != state && consumed <= kDrawLimit) {
        ASSERT_TRUE(reduced < c.lo || reduced > c.hi) << "an acceptable raw value was skipped";
        reduced = raw.Next() % c.modulus;
        ++consumed;
      }
      ASSERT_EQ(replay, state);
      ASSERT_EQ(value, reduced);
      ASSERT_GE(value, c.lo);
      ASSERT_LE(value, c.hi);
    }
  }
}

// Uniform against the literal successive-remainder model over intervals on
// both sides of every modulus boundary, several seeds, and chains of calls
// that pass each result on as `previous`.
TEST(SharedRandomSource, UniformAgreesWithSuccessiveRemainderModel) {
  constexpr std::array<std::pair<int, int>, 30> kIntervals = {{
      {0, 0},     {1, 3},     {0, 9},     {-5, 3},        {1, 10},        {0, 10},      {1, 11},   {1, 13},
      {1, 24},    {1, 31},    {25, 31},   {0, 42},        {1, 45},        {0, 99},      {50, 99},  {0, 100},
      {1, 999},   {900, 999}, {1, 1000},  {100, 1000},    {1, 4600},      {2700, 2800}, {1, 9999}, {0, 10000},
      {1, 20000}, {0, 32767}, {0, 32768}, {25000, 32768}, {32767, 32768}, {0, 32769},
  }};
  constexpr std::array<std::uint32_t, 5> kSeeds = {0u, 1u, 12345u, 1700000000u, 0xFFFFFFFFu};
  for (const std::uint32_t seed : kSeeds) {
    for (const auto& [lo, hi] : kIntervals) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", Uniform(" << lo << ", " << hi << ")");
      std::uint32_t state = 0;
      SharedRandomSource random(state);
      random.Seed(seed);
      int previous = 0;
      for (int call = 0; call < 100; ++call) {
        const std::uint32_t before = state;
        const Draw expected = ReferenceUniform(before, lo, hi, previous);
        const int value = random.Uniform(lo, hi, previous);
        ASSERT_EQ(value, expected.value) << "call " << call;
        ASSERT_EQ(StepsBetween(before, state, expected.consumed), expected.consumed) << "call " << call;
        ASSERT_EQ(state, expected.state) << "call " << call;
        previous = value;
      }
    }
  }
}

TEST(SharedRandomSource, FullRangeNeverReturns32768) {
  std::uint32_t state = 99u;
  SharedRandomSource random(state);
  for (int call = 0; call < 50; ++call) ASSERT_EQ(random.Uniform(32767, 32768, 0), 32767);
}

TEST(SharedRandomSource, PreviousDoesNotChangeDrawWithinRange) {
  for (int previous : {0, 1, 24, 99, -7, 40000, INT_MAX}) {
    std::uint32_t state = 31337u;
    std::uint32_t baseline = 31337u;
    SharedRandomSource random(state);
    SharedRandomSource reference(baseline);
    for (int call = 0; call < 20; ++call) {
      ASSERT_EQ(random.Uniform(1, 24, previous), reference.Uniform(1, 24, 0)) << previous;
      ASSERT_EQ(random.Uniform(0, 99, previous), reference.Uniform(0, 99, 0)) << previous;
    }
    EXPECT_EQ(state, baseline);
  }
}

// Instances share the state word: interleaving calls on two of them gives the
// sequence of one.
TEST(SharedRandomSource, InstancesOnOneStateContinueOneSequence) {
  std::uint32_t shared = 0;
  SharedRandomSource first(shared);
  SharedRandomSource second(shared);
  first.Seed(42);

  std::uint32_t single = 0;
  SharedRandomSource alone(single);
  alone.Seed(42);

  std::vector<int> interleaved;
  std::vector<int> sequential;
  for (int i = 0; i < 10; ++i) {
    interleaved.push_back(first.Uniform(1, 31, 0));
    interleaved.push_back(second.Next());
    sequential.push_back(alone.Uniform(1, 31, 0));
    sequential.push_back(alone.Next());
  }
  EXPECT_EQ(interleaved, sequential);
  EXPECT_EQ(shared, single);
}

// The branch-free sequence must be the same draws, from the same raw values,
// as calling Uniform once per entry, for every modulus and for hi above 32768.
TEST(SharedRandomSource, UniformSequenceEqualsSuccessiveUniformCalls) {
  // Bounds beyond the residues, below 0 or at or above the modulus, are cut
  // to them before the sequence is drawn.
  const std::pair<int, int> intervals[] = {{0, 0},         {1, 3},       {1, 24},       {25, 31},
                                           {1, 999},       {1, 1000},    {1, 4600},     {-7, 40},
                                           {10000, 32768}, {-40000, 12}, {9990, 10000}, {0, 40000}};
  for (const auto& [lo, hi] : intervals) {
    for (const std::uint32_t seed : {1u, 7u, 1700000000u}) {
      for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{16}, std::size_t{17}, std::size_t{200}}) {
        std::uint32_t one = seed, many = seed;
        SharedRandomSource byCall(one), bySequence(many);
        std::vector<int> expected(n);
        int previous = 0;
        for (auto& value : expected) previous = value = byCall.Uniform(lo, hi, previous);
        std::vector<int> actual(n, -1);
        bySequence.UniformSequence(lo, hi, actual);
        EXPECT_EQ(actual, expected) << lo << ".." << hi << " seed " << seed;
        EXPECT_EQ(many, one) << lo << ".." << hi << " seed " << seed;
      }
    }
  }
}

}  // namespace
}  // namespace gep
