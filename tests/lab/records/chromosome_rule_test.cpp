#include "lab/records/chromosome_rule.hpp"

#include <gtest/gtest.h>

#include <string>

#include "gep.hpp"
#include "lab/settings/target_expression.hpp"

namespace gep::lab {
namespace {

// The first winners of seeds 3 and 4 of the classic sweep
// (tests/data/classic_sweep_seeds_3-4.jsonl): each solved the classic target.
TEST(RuleOfChromosome, AClassicWinnerComputesTheClassicTarget) {
  for (const std::string_view winner :
       {"NRMIAIIIcIA3cuR13133uauuaauua13uu1auc1au3cacua", "OIADMMcAXM3A3Na1uc3cu333auuuauuu311au1uc3ucu1a"}) {
    SCOPED_TRACE(winner);
    EXPECT_EQ(RuleOfChromosome(winner, Shape{}), kClassicRule);
  }
}

// The rule is read in rule-number order, not in the order of the fitness
// cases: a single cell gives that cell's own column.
TEST(RuleOfChromosome, ASingleCellIsItsColumn) {
  const std::string tail(static_cast<std::size_t>(TailLength(kHeadLength)), '3');
  for (int cell = 0; cell < kCellCount; ++cell) {
    const std::string chromosome =
        std::string(static_cast<std::size_t>(kHeadLength), kCellLetters[static_cast<std::size_t>(cell)]) + tail;
    EXPECT_EQ(RuleOfChromosome(chromosome, Shape{}), RuleOf([cell](int n) { return CellValue(n, cell); }))
        << chromosome;
  }
}

TEST(RuleOfChromosome, LinksTwoGenesWithTheShapesFunction) {
  Shape shape;
  shape.head = 3;
  shape.genes = 2;
  // Genes of 3 + 7 symbols: c AND u, then NOT 3; the rest of each goes unread.
  const std::string chromosome = std::string("Acu1111111") + "N3aaaaaaaa";
  const struct {
    char linking;
    std::string_view expression;
  } cases[] = {
      {'A', "(c AND u) AND NOT 3"},  {'O', "(c AND u) OR NOT 3"},  {'X', "(c AND u) XOR NOT 3"},
      {'D', "(c AND u) NAND NOT 3"}, {'R', "(c AND u) NOR NOT 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    shape.linking = c.linking;
    EXPECT_EQ(RuleOfChromosome(chromosome, shape), RuleOfExpression(c.expression));
  }
}

}  // namespace
}  // namespace gep::lab
