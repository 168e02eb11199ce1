#include "fitness/fitness_cases.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <set>
#include <string>
#include <vector>

namespace gep {
namespace {

const std::array<FitnessCase, kCaseCount> kCases = MakeFitnessCaseTable(kClassicRule);

// Inputs in the order c b a u 1 2 3, as the report prints them.
std::string Pattern(const FitnessCase& f) {
  std::string text;
  for (int cell = 0; cell < kCellCount; ++cell) text += static_cast<char>('0' + f[static_cast<std::size_t>(cell)]);
  return text;
}

int Number(const FitnessCase& f) { return std::stoi(Pattern(f), nullptr, 2); }

int IndexOfPattern(const std::string& pattern) {
  for (int k = 0; k < kCaseCount; ++k)
    if (Pattern(kCases[static_cast<std::size_t>(k)]) == pattern) return k;
  return -1;
}

TEST(FitnessCases, NamedCasesStandWhereTheyBelong) {
  struct Named {
    int index;
    const char* pattern;
    int expected;
  };
  for (const Named& n :
       {Named{0, "0000000", 0},  Named{1, "0000001", 0},  Named{2, "0000010", 0},  Named{3, "0000100", 0},
        Named{4, "0001000", 0},  Named{5, "0010000", 0},  Named{6, "0100000", 0},  Named{7, "1000000", 0},
        Named{8, "0000011", 0},  Named{9, "0000101", 1},  Named{28, "1100000", 0}, Named{29, "0000111", 1},
        Named{59, "1100001", 1}, Named{60, "1100010", 0}, Named{61, "1101000", 1}, Named{62, "1110000", 0},
        Named{63, "1100100", 0}, Named{64, "0001111", 0}, Named{98, "1111000", 1}, Named{127, "1111111", 1}}) {
    const FitnessCase& f = kCases[static_cast<std::size_t>(n.index)];
    EXPECT_EQ(Pattern(f), n.pattern) << "case " << n.index;
    EXPECT_EQ(f[kExpected], n.expected) << "case " << n.index;
  }
}

// Every pattern once, grouped by the count of ones, ascending inside a group
// except for 1100100 at the end of the three-ones group.
TEST(FitnessCases, OrderIsByCountOfOnesThenAscending) {
  std::set<int> seen;
  for (int k = 0; k < kCaseCount; ++k) {
    const FitnessCase& f = kCases[static_cast<std::size_t>(k)];
    seen.insert(Number(f));
    if (k == 0) continue;
    const FitnessCase& previous = kCases[static_cast<std::size_t>(k - 1)];
    const int ones = std::popcount(static_cast<unsigned>(Number(f)));
    const int previousOnes = std::popcount(static_cast<unsigned>(Number(previous)));
    ASSERT_GE(ones, previousOnes) << "case " << k;
    if (ones != previousOnes || k == 63) continue;
    EXPECT_GT(Number(f), Number(previous)) << "case " << k;
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kCaseCount));
  EXPECT_LT(Number(kCases[63]), Number(kCases[62]));
  EXPECT_EQ(IndexOfPattern("1100100"), 63);
}

TEST(FitnessCases, ExpectedOutputsFollowTheTargetRule) {
  int ones = 0;
  for (const FitnessCase& f : kCases) {
    for (int cell = 0; cell < 8; ++cell) ASSERT_LE(f[static_cast<std::size_t>(cell)], 1);
    const bool c = f[0], a = f[2], u = f[3], one = f[4], three = f[6];
    const bool rule = u ? (c || (a && one && three)) : (three && (c || a || one));
    EXPECT_EQ(f[kExpected], rule ? 1 : 0) << Pattern(f);
    ones += f[kExpected];
  }
  EXPECT_EQ(ones, 64);
}

// Flipping b or 2 never changes the expected output.
TEST(FitnessCases, CellsBAndTwoAreIrrelevant) {
  for (const FitnessCase& f : kCases) {
    for (const std::size_t cell : {1u, 5u}) {
      std::string flipped = Pattern(f);
      flipped[cell] = flipped[cell] == '0' ? '1' : '0';
      const int index = IndexOfPattern(flipped);
      ASSERT_GE(index, 0);
      EXPECT_EQ(kCases[static_cast<std::size_t>(index)][kExpected], f[kExpected]) << Pattern(f) << " vs " << flipped;
    }
  }
}

// Complementing all inputs and exchanging c/3, b/2, a/1 complements the output.
TEST(FitnessCases, ComplementAndMirrorComplementTheOutput) {
  for (const FitnessCase& f : kCases) {
    std::string mirrored = Pattern(f);
    std::reverse(mirrored.begin(), mirrored.end());
    for (char& bit : mirrored) bit = bit == '0' ? '1' : '0';
    const int index = IndexOfPattern(mirrored);
    ASSERT_GE(index, 0);
    EXPECT_EQ(kCases[static_cast<std::size_t>(index)][kExpected], 1 - f[kExpected]) << Pattern(f) << " vs " << mirrored;
  }
}

TEST(FitnessCases, BuildAllocatesPCasosFitnessAndFillsItWithTheTable) {
  std::vector<std::pair<HeapArray, std::size_t>> calls;
  const Allocator recording = [&calls](HeapArray array, std::size_t bytes) {
    calls.emplace_back(array, bytes);
    return std::malloc(bytes);
  };
  const HeapTable<FitnessCase> table = BuildFitnessCases(recording, MakeFitnessCaseTable(kClassicRule));
  ASSERT_TRUE(table);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, HeapArray::CasosFitness);
  EXPECT_EQ(calls[0].second, 2048u);
  EXPECT_TRUE(std::equal(kCases.begin(), kCases.end(), table.get()));
}

TEST(FitnessCases, BuildReportsAFailedAllocation) {
  const Allocator failing = [](HeapArray array, std::size_t bytes) {
    return array == HeapArray::CasosFitness ? nullptr : std::malloc(bytes);
  };
  EXPECT_FALSE(BuildFitnessCases(failing, MakeFitnessCaseTable(kClassicRule)));
  EXPECT_EQ(HeapArrayName(HeapArray::CasosFitness), "pCasosFitness");
}

// The program's own table and tables that differ from it (where the columns
// cannot come from the unchanged table) alike.
TEST(FitnessCases, ColumnsHoldEachValueAsBitK) {
  auto changed = kCases;
  changed[5][kExpected] ^= 1;
  changed[100][2] ^= 1;
  changed[127][0] = 0;
  for (const auto& table : {kCases, changed}) {
    const CaseColumns columns = ColumnsOf(table);
    for (int k = 0; k < kCaseCount; ++k)
      for (int column = 0; column < 8; ++column)
        ASSERT_EQ(columns[static_cast<std::size_t>(column)].Bit(k),
                  table[static_cast<std::size_t>(k)][static_cast<std::size_t>(column)] == 1)
            << "case " << k << " column " << column;
  }
}

}  // namespace
}  // namespace gep
