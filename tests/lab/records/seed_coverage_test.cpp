#include "lab/records/seed_coverage.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace gep::lab {
namespace {

constexpr std::uint32_t kLastSeed = std::numeric_limits<std::uint32_t>::max();

TEST(SeedCoverage, FindsEverySeedReadBeforeWithItsPlace) {
  SeedCoverage seeds;
  // File 0 holds 10..14 on lines 1..5; file 1 holds 20, 21 on lines 3 and 4.
  for (std::uint32_t seed = 10; seed <= 14; ++seed) EXPECT_FALSE(seeds.Add(seed, {0, seed - 9}));
  EXPECT_FALSE(seeds.Add(20, {1, 3}));
  EXPECT_FALSE(seeds.Add(21, {1, 4}));
  const struct {
    std::uint32_t seed;
    std::size_t file, line;
  } cases[] = {{10, 0, 1}, {12, 0, 3}, {14, 0, 5}, {20, 1, 3}, {21, 1, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    const auto before = seeds.Add(c.seed, {2, 99});
    ASSERT_TRUE(before);
    EXPECT_EQ(before->file, c.file);
    EXPECT_EQ(before->line, c.line);
  }
  EXPECT_EQ(seeds.Count(), 7u);
  EXPECT_EQ(seeds.Blocks(), 2u);
  for (const std::uint32_t absent : {9u, 15u, 19u, 22u}) EXPECT_FALSE(seeds.Add(absent, {3, absent})) << absent;
}

TEST(SeedCoverage, SeedsOnEvenlySpacedLinesAreOneBlock) {
  // Three variants interleaved: this one's seeds 1..50 on lines 2, 5, 8, ...
  SeedCoverage seeds;
  for (std::uint32_t seed = 1; seed <= 50; ++seed) EXPECT_FALSE(seeds.Add(seed, {0, 3 * seed - 1}));
  EXPECT_EQ(seeds.Blocks(), 1u);
  for (const std::uint32_t seed : {1u, 2u, 50u}) {
    const auto before = seeds.Add(seed, {0, 999});
    ASSERT_TRUE(before);
    EXPECT_EQ(before->line, 3 * seed - 1);
  }
  // A seed off the spacing starts a block of its own, and is still found where it was.
  EXPECT_FALSE(seeds.Add(51, {0, 200}));
  EXPECT_FALSE(seeds.Add(52, {0, 203}));
  EXPECT_EQ(seeds.Blocks(), 2u);
  EXPECT_EQ(seeds.Add(52, {0, 999})->line, 203u);
}

TEST(SeedCoverage, OutOfOrderAndAtTheEndsOfTheRange) {
  SeedCoverage seeds;
  for (const std::uint32_t seed : {kLastSeed, 5u, 0u, 3u, 4u, kLastSeed - 1, 1u}) EXPECT_FALSE(seeds.Add(seed, {0, 1}));
  EXPECT_TRUE(seeds.Add(kLastSeed, {0, 9}));
  EXPECT_TRUE(seeds.Add(0, {0, 9}));
  const std::vector<SeedSpan> spans = seeds.Spans();
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(DescribeSpans(spans), "0-1, 3-5, 4294967294-4294967295");
}

TEST(SeedCoverage, ShardsThatMeetReadAsOneRange) {
  SeedCoverage seeds;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) seeds.Add(seed, {0, seed});
  for (std::uint32_t seed = 21; seed <= 30; ++seed) seeds.Add(seed, {1, seed - 20});
  for (std::uint32_t seed = 41; seed <= 50; ++seed) seeds.Add(seed, {2, seed - 40});
  EXPECT_EQ(DescribeSpans(seeds.Spans()), "1-30, 41-50");
}

TEST(DescribeSpans, ShortensLongLists) {
  const struct {
    std::vector<SeedSpan> spans;
    std::size_t most;
    const char* text;
  } cases[] = {
      {{}, 12, ""},
      {{{7, 7}}, 12, "7"},
      {{{1, 20}, {31, 40}}, 12, "1-20, 31-40"},
      {{{1, 1}, {3, 3}, {5, 5}}, 3, "1, 3, 5"},
      {{{1, 1}, {3, 3}, {5, 5}, {7, 9}}, 3, "1, 3, ..., 7-9 (4 ranges)"},
  };
  for (const auto& c : cases) EXPECT_EQ(DescribeSpans(c.spans, c.most), c.text);
}

}  // namespace
}  // namespace gep::lab
