#include "reproduction/is_transposition.hpp"
#include "base/rules.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/classic_sizes.hpp"
#include "support/experiment_fixture.hpp"

namespace gep {
namespace {

using test_support::ForEachCompiledLengths;
using test_support::OperatorMatchesModel;
using test_support::RandomLayoutPopulation;
using test_support::ReferenceDraws;

struct InsertCase {
  int source;
  int site;
  int length;
  std::array<int, kHeadLength> headFrom;  // the old position behind each new head position
  friend void PrintTo(const InsertCase& c, std::ostream* os) {
    *os << "source " << c.source << " site " << c.site << " length " << c.length;
  }
};

class InsertTransposonRewrite : public ::testing::TestWithParam<InsertCase> {};

TEST_P(InsertTransposonRewrite, InsertsAtTheSiteAndShiftsTheRestOfTheHead) {
  const InsertCase& c = GetParam();
  std::array<Code, kGeneLength> old{};
  for (int k = 0; k < kGeneLength; ++k) old[k] = 100 + k;
  std::array<Code, kGeneLength> out = old;
  InsertTransposon(out, c.source, c.site, c.length, kHeadLength);
  for (int k = 0; k < kHeadLength; ++k) EXPECT_EQ(out[k], 100 + c.headFrom[k]) << "head position " << k;
  for (int k = kHeadLength; k < kGeneLength; ++k) EXPECT_EQ(out[k], old[k]) << "tail position " << k;
}

INSTANTIATE_TEST_SUITE_P(Cases, InsertTransposonRewrite,
                         ::testing::Values(
                             // A terminal from the tail after the root; the old code at 14 is lost.
                             InsertCase{30, 1, 1, {0, 30, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
                             // Latest site, longest run: only the old code at 11 follows it.
                             InsertCase{5, 11, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 5, 6, 7, 11}},
                             // The last source: 42, 43, 44.
                             InsertCase{42, 4, 3, {0, 1, 2, 3, 42, 43, 44, 4, 5, 6, 7, 8, 9, 10, 11}},
                             // A run from the end of the head into the tail.
                             InsertCase{13, 2, 3, {0, 1, 13, 14, 15, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                             // Source equal to the site: the run stands twice in a row.
                             InsertCase{6, 6, 2, {0, 1, 2, 3, 4, 5, 6, 7, 6, 7, 8, 9, 10, 11, 12}},
                             InsertCase{0, 9, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 9, 10, 11, 12}}));

// The fixed-width insertion against the plain copies on every site of every
// gene's head, every run that fits (from any gene, up to the chromosome's
// last code) and every length, for heads on both sides of the width the fast
// path takes and chromosomes of one to three genes. The chromosome is a heap
// block of its own size: a read or write past it shows under the sanitizer.
TEST(InsertTransposon, AgreesWithThePlainCopiesEverywhere) {
  for (const int head : {1, 2, 5, 7, 14, 15, 16, 17, 21})
    for (const int genes : {1, 2, 3}) {
      const int gene = GeneLength(head), size = genes * gene;
      std::vector<Code> old(static_cast<std::size_t>(size));
      for (int k = 0; k < size; ++k) old[static_cast<std::size_t>(k)] = static_cast<Code>(k + 1);
      for (int start = 0; start < size; start += gene)
        for (int length = 1; length <= kLongestTransposon; ++length)
          for (int site = start; site + length <= start + head; ++site)
            for (int source = 0; source + length <= size; ++source) {
              std::vector<Code> fast = old, plain = old;
              InsertTransposon(fast, source, site, length, start + head);
              InsertTransposonByCopies(plain, source, site, length, start + head);
              ASSERT_EQ(fast, plain) << "head " << head << " genes " << genes << " site " << site << " source "
                                     << source << " length " << length;
            }
    }
}

// The operator as the program defines it: four draws per chosen individual,
// each with previous 0, old codes in, scratch population out.
void ReferenceIsTransposition(ReferenceDraws& draws, PopulationCodes& codes) {
  PopulationCodes scratch{};
  const std::vector<int> chosen = draws.SampleDistinct(kIsTranspositionCount);
  std::array<bool, kPopulationSize> isChosen{};
  for (const int individual : chosen) {
    isChosen[individual] = true;
    const Code* old = codes.data() + individual * kGeneLength;
    Code* out = scratch.data() + individual * kGeneLength;
    draws.Uniform(0, 0);
    const int source = draws.Uniform(0, 42);
    const int site = draws.Uniform(1, 11);
    const int length = IsTransposonLengths[draws.Uniform(1, 3)];
    for (int k = 0; k < site; ++k) out[k] = old[k];
    for (int k = 0; k < length; ++k) out[site + k] = old[source + k];
    for (int k = site + length; k < kHeadLength; ++k) out[k] = old[k - length];
    for (int k = kHeadLength; k < kGeneLength; ++k) out[k] = old[k];
  }
  for (int i = 0; i < kPopulationSize; ++i)
    if (!isChosen[i])
      for (int k = 0; k < kGeneLength; ++k) scratch[i * kGeneLength + k] = codes[i * kGeneLength + k];
  codes = scratch;
}

TEST(IsTransposition, MatchesTheModelInResultAndDraws) {
  ForEachCompiledLengths([&]<FixedLengths kFixed>() {
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
      const PopulationCodes before = RandomLayoutPopulation(seed * 104729u);
      PopulationCodes actual;
      ASSERT_TRUE(OperatorMatchesModel(seed, before, IsTransposition<kFixed>, ReferenceIsTransposition, actual));
      int changed = 0;
      for (int i = 0; i < kPopulationSize; ++i) {
        ASSERT_EQ(actual[i * kGeneLength], before[i * kGeneLength]) << "root of " << i;
        for (int k = kHeadLength; k < kGeneLength; ++k)
          ASSERT_EQ(actual[i * kGeneLength + k], before[i * kGeneLength + k]) << "tail of " << i;
        for (int k = 0; k < kGeneLength; ++k)
          if (actual[i * kGeneLength + k] != before[i * kGeneLength + k]) {
            ++changed;
            break;
          }
      }
      ASSERT_LE(changed, kIsTranspositionCount) << "seed " << seed;
    }
  });
}

}  // namespace
}  // namespace gep
