#include "expression/translation.hpp"
#include "base/rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/classic_sizes.hpp"
#include "support/inspection.hpp"
#include "support/literal_evaluator.hpp"

namespace gep {
namespace {

using test_support::RenderGrid;

using Grid = std::array<char, kLevelSlots>;

// Levels written out by hand, each padded with "#" to 26 slots; missing levels are all "#".
Grid GridOf(const std::vector<std::string_view>& levels) {
  Grid grid;
  grid.fill(kEmptySlot);
  for (std::size_t level = 0; level < levels.size(); ++level)
    std::copy(levels[level].begin(), levels[level].end(), grid.begin() + static_cast<long>(level) * kLevelWidth);
  return grid;
}

std::string Rows(const Grid& grid) {
  std::string text;
  for (int level = 0; level < kLevels; ++level) {
    text.append(grid.begin() + level * kLevelWidth, grid.begin() + (level + 1) * kLevelWidth);
    text += '\n';
  }
  return text;
}

struct LevelsCase {
  const char* name;
  std::string_view chromosome;  // all 46 symbols
  std::vector<std::string_view> levels;
};

void PrintTo(const LevelsCase& c, std::ostream* os) { *os << c.name; }

class TranslationTable : public testing::TestWithParam<LevelsCase> {};

TEST_P(TranslationTable, RendersTheHandWrittenGrid) {
  const LevelsCase& c = GetParam();
  ASSERT_EQ(c.chromosome.size(), static_cast<std::size_t>(kGeneLength));
  Expression expression;
  TranslateChromosome(std::span<const char, kGeneLength>(c.chromosome.data(), kGeneLength), kHeadLength, expression);
  const Grid expected = GridOf(c.levels);
  EXPECT_EQ(Rows(RenderGrid(expression)), Rows(expected));
  for (int level = 0; level < kLevels; ++level)
    for (int slot = 0; slot < kLevelWidth; ++slot)
      ASSERT_EQ(LevelSlot(expression, level, slot), expected[static_cast<std::size_t>(level * kLevelWidth + slot)])
          << "level " << level << " slot " << slot;
  EXPECT_EQ(Rows(literal::TranslateChromosome(std::span<const char, kGeneLength>(c.chromosome.data(), kGeneLength))),
            Rows(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TranslationTable,
    testing::Values(
        LevelsCase{"TerminalRoot", "uAIMNOXDRAIMNOXcua13cua13cua13cua13cua13cua13c", {"u"}},
        LevelsCase{"FifteenNot",
                   "NNNNNNNNNNNNNNNa13ucua13cua13cua13cua13cua13cu",
                   {"N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "a"}},
        LevelsCase{"AndOfTwoTerminals", "Acu3AAAAAAAAAAAcua13cua13cua13cua13cua13cua13c", {"A", "cu"}},
        LevelsCase{"IfThenNot", "INcua13AAAAAAAAcua13cua13cua13cua13cua13cua13c", {"I", "Ncu", "a"}},
        // Children of c A O are taken across the terminal c.
        LevelsCase{"ChildrenAcrossTerminals", "IcAOa13uXXXXXXXcua13cua13cua13cua13cua13cua13c", {"I", "cAO", "a13u"}},
        // Level 3 would need 27 nodes: the 27th (position 39) opens level 4.
        LevelsCase{"TwentySevenNodesTwoFunctionsBelow",
                   "IMIMIMIMIMIMIANcua13cua13cua13cua13cua13cua13c",
                   {"I", "MIM", "IMIMIMIMI", "ANcua13cua13cua13cua13cua1", "3cu"}},
        LevelsCase{"TwentySevenNodesAllThreeArgument",
                   "IMIMIMIMIMIMIMIcua13cua13cua13cua13cua13cua13c",
                   {"I", "MIM", "IMIMIMIMI", "MIcua13cua13cua13cua13cua1", "3cua13"}},
        LevelsCase{"TwentySevenNodesTerminalsBelow",
                   "IMIMIMIMIMIMIcacua13cua13cua13cua13cua13cua13c",
                   {"I", "MIM", "IMIMIMIMI", "cacua13cua13cua13cua13cua1"}},
        // Nine three-argument functions on level 3: level 4 takes 26 terminals and
        // position 41 is not expressed.
        LevelsCase{"TwentySevenNodesOnLevelFour",
                   "X1MMIIMIIIMIIIMcua13cua13cua13cua13cua13cua13c",
                   {"X", "1M", "MII", "MIIIMIIIM", "cua13cua13cua13cua13cua13c"}},
        LevelsCase{"TwentySixNodesExactly",
                   "MMMMMMMMMMMAMNRcua13cua13cua13cua13cua13cua13c",
                   {"M", "MMM", "MMMMMMMAM", "NRcua13cua13cua13cua13cua1", "3cu"}}),
    [](const testing::TestParamInfo<LevelsCase>& info) { return std::string(info.param.name); });

TEST(PopulationExpressions, BuildTranslatesEveryIndividualInPlaceOfTheOldGrids) {
  PopulationSymbols symbols;
  for (int i = 0; i < kPopulationSize; ++i) {
    const auto chromosome = literal::ChromosomeFrom(i % 2 == 0 ? "Aca" : "INcua", '3');
    std::copy(chromosome.begin(), chromosome.end(), symbols.begin() + i * kGeneLength);
  }
  PopulationExpressions levels;
  for (auto& e : levels) {
    const auto filler = literal::ChromosomeFrom("IMIMIMIMIMIMIMI", 'u');
    TranslateChromosome(filler, kHeadLength, e);
  }
  TranslateChromosomes<kClassicLengths>(symbols, kHeadLength, {levels, 1});
  for (int i = 0; i < kPopulationSize; ++i) {
    const Grid expected = i % 2 == 0 ? GridOf({"A", "ca"}) : GridOf({"I", "Ncu", "a"});
    ASSERT_EQ(Rows(RenderGrid(levels[static_cast<std::size_t>(i)])), Rows(expected)) << "individual " << i;
  }
}

// Three individuals of two genes each: every individual's genes, in order,
// and a view of const expressions over the same ones.
TEST(PopulationGenes, NamesEachIndividualsGenesInOrder) {
  std::vector<Expression> expressions(6);
  for (std::size_t i = 0; i < expressions.size(); ++i) expressions[i].length = static_cast<std::uint8_t>(i);
  const PopulationGenes<Expression> population(expressions, 2);
  ASSERT_EQ(population.Individuals(), 3u);
  for (std::size_t individual = 0; individual < 3; ++individual) {
    const std::span<Expression> genes = population.Of(individual);
    ASSERT_EQ(genes.size(), 2u);
    EXPECT_EQ(genes[0].length, 2 * individual);
    EXPECT_EQ(genes[1].length, 2 * individual + 1);
  }
  const PopulationGenes<const Expression> readOnly = population;
  EXPECT_EQ(readOnly.genes, 2u);
  EXPECT_EQ(readOnly.Of(2).data(), expressions.data() + 4);
  // One gene unless told otherwise.
  EXPECT_EQ(PopulationGenes<const Expression>(expressions, 1).Individuals(), 6u);
}

}  // namespace
}  // namespace gep
