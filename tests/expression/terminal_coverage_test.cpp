#include "expression/terminal_coverage.hpp"
#include "base/rules.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "genome/alphabet.hpp"
#include "support/classic_sizes.hpp"
#include "support/inspection.hpp"
#include "support/literal_evaluator.hpp"

namespace gep {
namespace {

using test_support::RenderGrid;

PopulationExpressions LevelsOf(const std::vector<std::string>& chromosomes) {
  PopulationSymbols symbols;
  for (int i = 0; i < kPopulationSize; ++i) {
    const auto chromosome = literal::ChromosomeFrom(chromosomes[static_cast<std::size_t>(i) % chromosomes.size()], '3');
    std::copy(chromosome.begin(), chromosome.end(), symbols.begin() + i * kGeneLength);
  }
  PopulationExpressions levels;
  TranslateChromosomes<kClassicLengths>(symbols, kHeadLength, {levels, 1});
  return levels;
}

struct CoverageCase {
  const char* name;
  const char* chromosome;  // the rest of the gene is "3"
  bool accepted;
};

void PrintTo(const CoverageCase& c, std::ostream* os) { *os << c.name; }

class CoverageTable : public testing::TestWithParam<CoverageCase> {};

TEST_P(CoverageTable, AcceptsExactlyTheExpressionsHoldingAllFiveTerminals) {
  PopulationExpressions levels = LevelsOf({GetParam().chromosome});
  const auto before = RenderGrid(levels[0]);
  const CoverageResult result = CheckTerminalCoverage(MallocAllocator, {levels, 1}, kTerminalEntries, true);
  ASSERT_FALSE(result.failedAllocation);
  EXPECT_EQ(result.validCount, GetParam().accepted ? kPopulationSize : 0);
  const auto after = RenderGrid(levels[0]);
  if (GetParam().accepted) {
    EXPECT_EQ(after, before);
  } else {
    EXPECT_EQ(std::string(after.begin(), after.end()), std::string(kLevelSlots, kEmptySlot));
    EXPECT_FALSE(HasRoot(levels[0]));
    for (int level = 0; level < kLevels; ++level)
      for (int slot = 0; slot < kLevelWidth; ++slot) ASSERT_EQ(LevelSlot(levels[0], level, slot), kEmptySlot);
  }
}

INSTANTIATE_TEST_SUITE_P(Expressions, CoverageTable,
                         testing::Values(
                             // M(A(u, a), A(1, 3), c)
                             CoverageCase{"AllFive", "MAAcua1", true},
                             // The "3"s after the last expressed node (position 7) do not count.
                             CoverageCase{"ThreeOnlyUnexpressed", "MAAcuau1c", false},
                             CoverageCase{"CellsOnlyAfterTheExpression", "Acuac1u", false},
                             // Level 4 would need 27 nodes; the 27th (position 41, the first "3") is not expressed.
                             CoverageCase{"ThreeOnlyWhereTheTwentySeventhNodeWouldStand",
                                          "X1MMIIMIIIMIIIMcua1cua1cua1cua1cua1cua1ca", false},
                             CoverageCase{"ThreeAmongTheTwentySixNodes", "X1MMIIMIIIMIIIMcua1cua1cua1cua1cua1cua13a",
                                          true},
                             CoverageCase{"TerminalRoot", "cua1", false}, CoverageCase{"ThreeOfFive", "OOOcuau", false},
                             // The root "u" in the head alone leaves the functions after it unexpressed.
                             CoverageCase{"TerminalRootBeforeFunctions", "uMAAcua1", false}),
                         [](const testing::TestParamInfo<CoverageCase>& info) { return std::string(info.param.name); });

// Codes 26, 28 and 30 all stand for "u": whichever the "u" came from, the
// second, fourth and sixth terminal entries are all matched.
class CoverageOfUCodes : public testing::TestWithParam<Code> {};

TEST_P(CoverageOfUCodes, AnyOfTheThreeCodesCounts) {
  std::array<Code, kGeneLength> codes;
  codes.fill(31);                                                         // "3"
  const std::array<Code, 7> prefix = {22, 1, 1, 25, GetParam(), 27, 29};  // M A A c u a 1
  std::copy(prefix.begin(), prefix.end(), codes.begin());
  std::array<char, kGeneLength> chromosome;
  chromosome.fill('#');
  CodesToSymbols(codes, chromosome, FunctionTerminalSet);
  EXPECT_EQ(chromosome[4], 'u');

  Expression expression;
  TranslateChromosome(chromosome, kHeadLength, expression);
  EXPECT_EQ(expression.terminalFlags, 0b1011101);  // c, a, u, 1, 3 by column
  PopulationExpressions levels;
  levels.fill(expression);
  EXPECT_EQ(CheckTerminalCoverage(MallocAllocator, {levels, 1}, kTerminalEntries, true).validCount, kPopulationSize);

  codes[4] = 25;  // the "u" gone: none of its three entries is matched
  CodesToSymbols(codes, chromosome, FunctionTerminalSet);
  TranslateChromosome(chromosome, kHeadLength, expression);
  EXPECT_EQ(expression.terminalFlags, 0b1010101);
  levels.fill(expression);
  EXPECT_EQ(CheckTerminalCoverage(MallocAllocator, {levels, 1}, kTerminalEntries, true).validCount, 0);
}

INSTANTIATE_TEST_SUITE_P(UCodes, CoverageOfUCodes, testing::Values(26, 28, 30));

TEST(TerminalCoverage, CountsAndClearsIndividualsIndependently) {
  PopulationExpressions levels = LevelsOf({"MAAcua1", "MAAcuau1", "Acu", "IcAOa1u3"});
  const CoverageResult result = CheckTerminalCoverage(MallocAllocator, {levels, 1}, kTerminalEntries, true);
  EXPECT_EQ(result.validCount, 50);
  for (int i = 0; i < kPopulationSize; ++i)
    EXPECT_EQ(HasRoot(levels[static_cast<std::size_t>(i)]), i % 4 == 0 || i % 4 == 3) << "individual " << i;
}

// The chromosomes of a few genes take a loop unrolled for their count: every
// count, against the cells of each chromosome's genes taken together.
TEST(TerminalCoverage, RejectsTheGenesOfUncoveredChromosomesWhateverTheGeneCount) {
  constexpr int kHead = 4, kChromosomes = 40;
  std::mt19937 random(7);
  const auto pick = [&](std::string_view from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  for (const int genes : {1, 2, 3, 4, 5, 7}) {
    std::vector<Expression> expressions(static_cast<std::size_t>(kChromosomes * genes));
    for (std::size_t c = 0; c < kChromosomes; ++c) {
      // Every other chromosome lacks the 3 in all its genes.
      const std::string_view cells = c % 2 == 0 ? "cua13" : "cua1";
      for (int g = 0; g < genes; ++g) {
        std::string gene;
        for (int p = 0; p < GeneLength(kHead); ++p) gene += p < kHead ? pick("IMAO") : pick(cells);
        TranslateChromosome(gene, kHead,
                            expressions[c * static_cast<std::size_t>(genes) + static_cast<std::size_t>(g)]);
      }
    }
    const std::vector<Expression> before = expressions;
    const unsigned required = CellMask(kTerminalEntries);
    const int valid = CheckTerminalCoverage(MallocAllocator, {expressions, genes}, kTerminalEntries, true).validCount;
    int covered = 0;
    for (std::size_t c = 0; c < kChromosomes; ++c) {
      const auto first = c * static_cast<std::size_t>(genes);
      unsigned cells = 0;
      for (std::size_t g = first; g < first + static_cast<std::size_t>(genes); ++g) cells |= before[g].terminalFlags;
      const bool keep = (cells & required) == required;
      covered += keep;
      for (std::size_t g = first; g < first + static_cast<std::size_t>(genes); ++g) {
        EXPECT_EQ(expressions[g].nodeCount, keep ? before[g].nodeCount : 0) << genes << " genes, gene " << g;
        EXPECT_EQ(expressions[g].functionCount, keep ? before[g].functionCount : 0) << genes << " genes, gene " << g;
      }
    }
    EXPECT_EQ(valid, covered) << genes << " genes";
    // Both kinds of chromosome were met.
    EXPECT_GT(covered, 0) << genes << " genes";
    EXPECT_LT(covered, kChromosomes) << genes << " genes";
  }
}

struct AllocationCall {
  HeapArray array;
  std::size_t bytes;
};

TEST(TerminalCoverage, AllocatesBothFlagTablesThroughTheHook) {
  std::vector<AllocationCall> calls;
  const Allocator recording = [&calls](HeapArray array, std::size_t bytes) {
    calls.push_back({array, bytes});
    return std::malloc(bytes);
  };
  PopulationExpressions levels = LevelsOf({"MAAcua1"});
  EXPECT_EQ(CheckTerminalCoverage(recording, {levels, 1}, kTerminalEntries, true).validCount, kPopulationSize);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].array, HeapArray::NumMinTerminaisCrom);
  EXPECT_EQ(calls[0].bytes, 1400u);
  EXPECT_EQ(calls[1].array, HeapArray::NumMinTerminaisGene);
  EXPECT_EQ(calls[1].bytes, 1400u);
}

}  // namespace

// Beside HeapArray, so that the pair of the parameter finds it: the name, not
// bytes and an address that changes from run to run.
static void PrintTo(const std::pair<HeapArray, const char*>& param, std::ostream* os) { *os << param.second; }

namespace {

class CoverageAllocationFailure : public testing::TestWithParam<std::pair<HeapArray, const char*>> {};

TEST_P(CoverageAllocationFailure, NamesTheArrayAndChecksNothing) {
  const HeapArray failing = GetParam().first;
  const Allocator allocate = [failing](HeapArray array, std::size_t bytes) {
    return array == failing ? nullptr : std::malloc(bytes);
  };
  PopulationExpressions levels = LevelsOf({"Acu"});  // would be rejected
  const CoverageResult result = CheckTerminalCoverage(allocate, {levels, 1}, kTerminalEntries, true);
  ASSERT_TRUE(result.failedAllocation);
  EXPECT_EQ(*result.failedAllocation, failing);
  EXPECT_EQ(HeapArrayName(*result.failedAllocation), GetParam().second);
  for (const Expression& e : levels) ASSERT_TRUE(HasRoot(e));
}

INSTANTIATE_TEST_SUITE_P(Arrays, CoverageAllocationFailure,
                         testing::Values(std::pair{HeapArray::NumMinTerminaisCrom, "pNumMinTerminaisCrom"},
                                         std::pair{HeapArray::NumMinTerminaisGene, "pNumMinTerminaisGene"}),
                         [](const auto& info) { return std::string(info.param.second); });

// With several genes the linked expression's terminals count: genes that hold
// c, u, a, 1 and 3 only together pass, and a chromosome lacking one loses all
// of its genes. The flag tables have a row per chromosome and per gene.
TEST(TerminalCoverage, CountsTheTerminalsOfAllTheGenesOfAChromosome) {
  constexpr int kHead = 3, kGenes = 3, kIndividuals = 3;
  const std::vector<std::string> chromosomes[kIndividuals] = {
      {"Acu3333333", "Aa13333333", "3333333333"},   // together c u a 1 3
      {"Acu3333333", "Aa1cccccccc", "c333333333"},  // no 3 expressed: "Aa1" holds a 1 only
      {"Acu3333333", "Aa13333333", "1333333333"},   // 3 only in unexpressed positions
  };
  std::vector<Expression> expressions(kIndividuals * kGenes);
  for (int i = 0; i < kIndividuals; ++i)
    for (int g = 0; g < kGenes; ++g)
      TranslateChromosome(std::string_view(chromosomes[i][static_cast<std::size_t>(g)]).substr(0, 10), kHead,
                          expressions[static_cast<std::size_t>(i * kGenes + g)]);
  std::vector<std::pair<HeapArray, std::size_t>> calls;
  const Allocator recording = [&calls](HeapArray array, std::size_t bytes) {
    calls.emplace_back(array, bytes);
    return std::malloc(bytes);
  };
  const CoverageResult result = CheckTerminalCoverage(recording, {expressions, kGenes}, kTerminalEntries, true);
  EXPECT_EQ(result.validCount, 1);
  for (int g = 0; g < kGenes; ++g) {
    EXPECT_TRUE(HasRoot(expressions[static_cast<std::size_t>(g)])) << g;
    EXPECT_FALSE(HasRoot(expressions[static_cast<std::size_t>(kGenes + g)])) << g;
    EXPECT_FALSE(HasRoot(expressions[static_cast<std::size_t>(2 * kGenes + g)])) << g;
  }
  const std::vector<std::pair<HeapArray, std::size_t>> expected = {
      {HeapArray::NumMinTerminaisCrom, kIndividuals * 7 * 2},
      {HeapArray::NumMinTerminaisGene, kIndividuals * kGenes * 7 * 2}};
  EXPECT_EQ(calls, expected);
  // Without coverage every chromosome is kept, whole.
  for (std::size_t i = 0; i < expressions.size(); ++i)
    TranslateChromosome(std::string_view(chromosomes[i / kGenes][i % kGenes]).substr(0, 10), kHead, expressions[i]);
  EXPECT_EQ(CheckTerminalCoverage(MallocAllocator, {expressions, kGenes}, kTerminalEntries, false).validCount, 3);
}

}  // namespace
}  // namespace gep
