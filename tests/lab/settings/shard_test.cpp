#include "lab/settings/shard.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

TEST(Shard, ParsesKOfN) {
  const struct {
    const char* text;
    std::uint32_t index, count;
  } cases[] = {
      {"1/1", 1, 1},
      {"1/3", 1, 3},
      {"3/3", 3, 3},
      {"07/12", 7, 12},
      {"4294967295/4294967295", 4294967295u, 4294967295u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Shard shard = ParseShard(c.text);
    EXPECT_EQ(shard.index, c.index);
    EXPECT_EQ(shard.count, c.count);
  }
}

TEST(Shard, RejectsWhatIsNotAShardOfTheSweep) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"0/3", "count from 1"},
      {"4/3", "only 3 shards"},
      {"1/0", "at least 1"},
      {"0/0", "at least 1"},
      {"a/b", "not of the form K/N"},
      {"", "not of the form K/N"},
      {"3", "not of the form K/N"},
      {"/3", "not of the form K/N"},
      {"1/", "not of the form K/N"},
      {"1/3/5", "not of the form K/N"},
      {"-1/3", "not of the form K/N"},
      {"+1/3", "not of the form K/N"},
      {" 1/3", "not of the form K/N"},
      {"1/3 ", "not of the form K/N"},
      {"1.0/3", "not of the form K/N"},
      {"1/4294967296", "not of the form K/N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseShard(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const LabError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
      EXPECT_NE(message.find("'" + std::string(c.text) + "'"), std::string::npos) << message;
    }
  }
}

TEST(Shard, SlicesFollowEachOtherAndDifferByAtMostOne) {
  const struct {
    std::uint64_t items;
    std::uint32_t shards;
    std::uint64_t sizes[5];
  } cases[] = {
      {6, 3, {2, 2, 2}},
      {7, 3, {3, 2, 2}},
      {8, 3, {3, 3, 2}},
      {2, 3, {1, 1, 0}},
      {0, 2, {0, 0}},
      {5, 1, {5}},
      {20 * 1000, 5, {4000, 4000, 4000, 4000, 4000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.items) + " items in " + std::to_string(c.shards) + " shards");
    std::uint64_t next = 0;
    for (std::uint32_t k = 1; k <= c.shards; ++k) {
      const WorkSlice slice = ShardSlice({k, c.shards}, c.items);
      EXPECT_EQ(slice.begin, next) << "shard " << k;
      EXPECT_EQ(slice.Size(), c.sizes[k - 1]) << "shard " << k;
      next = slice.end;
    }
    EXPECT_EQ(next, c.items);
  }
}

TEST(Shard, EveryItemBelongsToExactlyOneShardForAnyCount) {
  for (std::uint64_t items = 0; items <= 40; ++items) {
    for (std::uint32_t shards = 1; shards <= 13; ++shards) {
      SCOPED_TRACE(std::to_string(items) + " items in " + std::to_string(shards) + " shards");
      std::uint64_t next = 0, smallest = items, largest = 0;
      for (std::uint32_t k = 1; k <= shards; ++k) {
        const WorkSlice slice = ShardSlice({k, shards}, items);
        ASSERT_EQ(slice.begin, next);
        ASSERT_LE(slice.begin, slice.end);
        smallest = std::min(smallest, slice.Size());
        largest = std::max(largest, slice.Size());
        next = slice.end;
      }
      EXPECT_EQ(next, items);
      EXPECT_LE(largest - smallest, 1u);
    }
  }
}

TEST(Shard, SlicesTheLargestSweepWithoutOverflow) {
  // Twenty variants over every clock value.
  const std::uint64_t items = 20 * 4294967296ull;
  const std::uint32_t shards = 4294967295u;
  const WorkSlice last = ShardSlice({shards, shards}, items);
  EXPECT_EQ(last.end, items);
  EXPECT_EQ(last.Size(), 20u);
  const WorkSlice first = ShardSlice({1, shards}, items);
  EXPECT_EQ(first.begin, 0u);
  EXPECT_EQ(first.Size(), 21u);  // 20 * 2^32 = 20 * (2^32 - 1) + 20: twenty longer slices
  EXPECT_EQ(ShardSlice({21, shards}, items).Size(), 20u);
  EXPECT_EQ(ShardSlice({20, shards}, items).end, 20u * 21u);
}

}  // namespace
}  // namespace gep::lab
