#include "lab/records/shard_header.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lab/common/lab_error.hpp"
#include "lab/records/item_ranges.hpp"

namespace gep::lab {
namespace {

std::string HeaderLine(const std::string& seeds, std::uint32_t index, std::uint32_t count) {
  return R"({"sweep":{"seeds":")" + seeds + R"(","shard":")" + std::to_string(index) + "/" + std::to_string(count) +
         "\"}}";
}

// Shards read with every record of their slices: only the shards not read
// are missing, found from those read alone.
TEST(ShardSet, NamesTheShardsNotReadFromThoseRead) {
  const struct {
    std::uint32_t count;
    std::vector<std::uint32_t> read;
    std::string missing;
  } cases[] = {
      {3, {1, 2, 3}, ""},
      {8, {4, 1, 7, 3}, "4 of 8 missing: 2/8, 5/8, 6/8, 8/8"},
      {4294967295u,
       {4294967295u, 2},
       "4294967293 of 4294967295 missing: 1/4294967295, 3/4294967295, 4/4294967295, "
       "5/4294967295, 6/4294967295, 7/4294967295, 8/4294967295, 9/4294967295, "
       "10/4294967295, 11/4294967295, 12/4294967295, 13/4294967295, 14/4294967295, "
       "15/4294967295, 16/4294967295, 17/4294967295, 18/4294967295, 19/4294967295, "
       "20/4294967295, 21/4294967295, ..."},
      {22, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22}, "1 of 22 missing: 21/22"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    ShardSet shards;
    // As many seeds as shards: shard K holds seed K-1 alone.
    for (const std::uint32_t index : c.read) {
      shards.Add(ParseShardHeader(HeaderLine("0-" + std::to_string(c.count - 1), index, c.count)), "f");
      ExecutionRecord record;
      record.seed = index - 1;
      shards.AddRecord(record);
      shards.EndOfFile();
    }
    EXPECT_EQ(shards.Count(), c.count);
    EXPECT_EQ(shards.Missing(), c.missing);
  }
}

TEST(ShardSet, ASecondHeaderOfAShardIsRefusedWithWhereTheFirstWas) {
  ShardSet shards;
  shards.Add(ParseShardHeader(HeaderLine("1-9", 2, 3)), "a.jsonl");
  try {
    shards.Add(ParseShardHeader(HeaderLine("1-9", 2, 3)), "b.jsonl");
    FAIL() << "accepted twice";
  } catch (const LabError& e) {
    EXPECT_STREQ(e.what(), "b.jsonl is shard 2/3 again, after a.jsonl");
  }
}

// Far too many for a pairwise check of the list to finish while anyone waits.
TEST(ShardHeader, AListOfManyVariantsIsReadWholeAndItsRepeatFound) {
  std::string names;
  std::vector<std::pair<int, int>> listed;  // generations, mutations
  // Classic values are left out of names: 100 generations, 200 mutations.
  for (int generations = 1; generations <= 1000; ++generations)
    for (int mutations = 0; mutations < 202 && generations != 100; mutations += mutations == 199 ? 2 : 1) {
      names.append(names.empty() ? "\"" : ",\"")
          .append("generations=")
          .append(std::to_string(generations))
          .append(" mutations=")
          .append(std::to_string(mutations))
          .append("\"");
      listed.emplace_back(generations, mutations);
    }
  ASSERT_GT(listed.size(), 200000u);
  const auto line = [&](const std::string& list) {
    return R"({"sweep":{"seeds":"1-10","variants":[)" + list + R"(],"shard":"1/1"}})";
  };
  const ShardHeader header = ParseShardHeader(line(names));
  ASSERT_EQ(header.variants.size(), listed.size());
  EXPECT_EQ(header.variants.back().generations, listed.back().first);
  EXPECT_EQ(header.variants.back().mutations, listed.back().second);

  ShardSet shards;
  shards.Add(header, "big.jsonl");
  ExecutionRecord record;
  record.seed = 10;
  record.settings = header.variants.back();
  shards.AddRecord(record);
  record.settings->mutations = 202;
  EXPECT_THROW(shards.AddRecord(record), LabError);

  // The first name again, at the end of the list.
  EXPECT_THROW(ParseShardHeader(line(names + ",\"generations=1 mutations=0\"")), LabError);
}

TEST(ShardHeader, ASweepLargerThanAStudyMayBeIsRefused) {
  const struct {
    const char* seeds;
    const char* variants;
    bool accepted;
  } cases[] = {
      {"0-4294967295", "", true},
      {"0-2147483647", R"(,"variants":["head=5","head=7"])", true},
      {"0-2147483648", R"(,"variants":["head=5","head=7"])", false},
      {"0-4294967295", R"(,"variants":["head=5","head=7"])", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seeds + std::string(c.variants));
    const std::string line =
        R"({"sweep":{"seeds":")" + std::string(c.seeds) + "\"" + c.variants + R"(,"shard":"1/2"}})";
    if (c.accepted) EXPECT_NO_THROW(ParseShardHeader(line));
    else EXPECT_THROW(ParseShardHeader(line), LabError);
  }
}

TEST(ItemRanges, KeepsMaximalRangesInAnyOrder) {
  const struct {
    std::vector<std::uint64_t> items;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    std::uint64_t count;
  } cases[] = {
      {{0, 1, 2, 3}, {{0, 4}}, 4},
      {{3, 2, 1, 0}, {{0, 4}}, 4},
      {{0, 4, 2, 1, 3}, {{0, 5}}, 5},                   // 1 joins 0 and 2 is already there; 3 bridges two ranges
      {{5, 1, 5, 1, 9}, {{1, 2}, {5, 6}, {9, 10}}, 3},  // repeats count once
      {{7, 8, 6, 10}, {{6, 9}, {10, 11}}, 4},
  };
  for (const auto& c : cases) {
    ItemRanges set;
    std::uint64_t added = 0;
    for (const std::uint64_t item : c.items) added += set.Add(item) ? 1 : 0;
    EXPECT_EQ(added, c.count);
    EXPECT_EQ(set.Count(), c.count);
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges(set.Ranges().begin(), set.Ranges().end());
    EXPECT_EQ(ranges, c.ranges);
  }
}

}  // namespace
}  // namespace gep::lab
