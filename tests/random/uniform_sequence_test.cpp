#include "random/uniform_sequence.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "support/draw_interval.hpp"
#include "support/kernel_paths.hpp"

namespace gep {
namespace {

using Interval = test_support::DrawInterval;

// Narrowest and full intervals at every modulus, the ones a classic run draws
// from, and one at the top of the raw values.
constexpr Interval kIntervals[] = {
    {10, 0, 0},
    {10, 9, 0},
    {10, 0, 9},
    {10, 3, 4},
    {100, 25, 6},
    {100, 1, 30},
    {100, 0, 99},
    {100, 99, 0},
    {100, 1, 23},
    {1000, 0, 999},
    {1000, 1, 998},
    {1000, 500, 0},
    {10000, 1, 4599},
    {10000, 1, 999},
    {10000, 0, 9999},
    {10000, 9999, 0},
    {32768, 0, 32767},
    {32768, 32767, 0},
    {32768, 10000, 22767},
};

// Lengths on both sides of a group of four and of sixteen, and long ones.
constexpr std::size_t kLengths[] = {0, 1, 2, 3, 4, 5, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 49, 200, 1600};

constexpr std::uint32_t kStates[] = {0u, 1u, 12345u, 1700000000u, 0xFFFFFFFFu};

struct Sequence {
  std::vector<int> values;
  std::uint32_t state;
};

// One raw value after another, each reduced and kept when in the interval.
Sequence OneAtATime(std::uint32_t state, const Interval& i, std::size_t length) {
  Sequence s{{}, state};
  while (s.values.size() < length) {
    s.state = s.state * 214013u + 2531011u;
    const std::uint32_t r = ((s.state >> 16) & 0x7FFFu) % static_cast<std::uint32_t>(i.modulus);
    if (r - i.low <= i.width) s.values.push_back(static_cast<int>(r));
  }
  return s;
}

// Both paths give the values and the final state of drawing one at a time,
// and write nothing past the end of `out`.
TEST(DrawAcceptedSequence, EveryPathDrawsWhatOneAtATimeDraws) {
  constexpr int kUnwritten = -1;
  constexpr std::size_t kSlack = 32;  // more than one vector store can reach past the end
  for (const auto& [path, use] : test_support::KernelSets()) {
    for (const Interval& i : kIntervals) {
      for (const std::size_t length : kLengths) {
        // The single residue of 32768 takes that many raw values a draw.
        if (i.modulus == 32768 && i.width == 0 && length > 50) continue;
        for (const std::uint32_t start : kStates) {
          SCOPED_TRACE(testing::Message() << path << ", modulus " << i.modulus << ", low " << i.low << ", width "
                                          << i.width << ", length " << length << ", state " << start);
          const Sequence expected = OneAtATime(start, i, length);
          std::vector<int> buffer(length + kSlack, kUnwritten);
          const std::uint32_t state =
              DrawAcceptedSequence(start, i.modulus, i.low, i.width, std::span(buffer).first(length), use);
          ASSERT_EQ(std::vector<int>(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length)),
                    expected.values);
          ASSERT_EQ(state, expected.state);
          for (std::size_t k = length; k < buffer.size(); ++k) ASSERT_EQ(buffer[k], kUnwritten) << "place " << k;
        }
      }
    }
  }
}

// The AVX-512 path against the others on many states and every length up to
// a few groups: the same values and the same final state.
TEST(DrawAcceptedSequence, TheAvx512PathDrawsWhatTheOtherPathsDraw) {
  if (!DetectCpuFeatures().avx512) GTEST_SKIP() << "no AVX-512 on this processor";
  const std::vector<test_support::KernelSet> paths = test_support::KernelSets();
  std::mt19937 seeds(23);
  for (int round = 0; round < 60; ++round) {
    const std::uint32_t start = static_cast<std::uint32_t>(seeds());
    for (const Interval& i : kIntervals) {
      if (i.modulus == 32768 && i.width == 0) continue;  // tens of thousands of raw values a draw
      for (std::size_t length = 0; length <= 70; ++length) {
        std::vector<std::vector<int>> drawn;
        std::vector<std::uint32_t> states;
        for (const auto& [path, use] : paths) {
          std::vector<int> out(length);
          states.push_back(DrawAcceptedSequence(start, i.modulus, i.low, i.width, out, use));
          drawn.push_back(out);
        }
        for (std::size_t p = 1; p < paths.size(); ++p) {
          ASSERT_EQ(drawn[p], drawn[0]) << paths[p].name << ", modulus " << i.modulus << ", low " << i.low << ", width "
                                        << i.width << ", length " << length << ", state " << start;
          ASSERT_EQ(states[p], states[0]) << paths[p].name << ", modulus " << i.modulus << ", length " << length;
        }
      }
    }
  }
}

// Successive sequences continue one stream: the state returned is where the
// next one starts, whatever the lengths.
TEST(DrawAcceptedSequence, SuccessiveSequencesContinueOneStream) {
  constexpr Interval kTail{100, 25, 6};
  for (const auto& [path, use] : test_support::KernelSets()) {
    std::uint32_t state = 7;
    std::vector<int> drawn;
    for (const std::size_t length : kLengths) {
      std::vector<int> part(length);
      state = DrawAcceptedSequence(state, kTail.modulus, kTail.low, kTail.width, part, use);
      drawn.insert(drawn.end(), part.begin(), part.end());
    }
    const Sequence expected = OneAtATime(7, kTail, drawn.size());
    EXPECT_EQ(drawn, expected.values) << path;
    EXPECT_EQ(state, expected.state) << path;
  }
}

}  // namespace
}  // namespace gep
