/*
 * Provides test-only views of expressions: RenderGrid lays an expression's nodes into a fixed grid
 * of levels, and EvaluateExpression answers every case for one expression by running it through
 * the population evaluator as the only member of a population.
 */
#include "support/inspection.hpp"
#include "base/rules.hpp"
#include "support/classic_sizes.hpp"

#include <memory>

namespace gep::test_support {

std::array<char, kLevelSlots> RenderGrid(const Expression& expression) {
  // Nodes are stored level after level, so each level's count from LevelSizesOf says where the
  // next level begins.
  const LevelSizes sizes = LevelSizesOf(expression);
  std::array<char, kLevelSlots> grid;
  grid.fill(kEmptySlot);
  int begin = 0;
  for (int level = 0; level < kLevels; ++level) {
    // Each level is copied to the start of its own row; the rest of the row stays empty.
    std::copy_n(expression.nodes.begin() + begin, sizes[level], grid.begin() + level * kLevelWidth);
    begin += sizes[level];
  }
  return grid;
}

TruthTable EvaluateExpression(const Expression& expression, const CaseColumns& columns) {
  // Without a root every node reads as 0: so does the answer.
  if (!HasRoot(expression)) return TruthTable{};
  // The population tables are allocated on the heap, since they hold a slot for every individual.
  auto population = std::make_unique<PopulationExpressions>();  // the others stay rejected
  (*population)[0] = expression;
  ValidityMarks marks{};
  auto responses = std::make_unique<ResponseTables>();
  // A span of one individual, so only entry 0 is evaluated.
  EvaluatePopulation(MallocAllocator, {*population, 1}, columns, marks, *responses, kDefaultLinking);
  return (*responses)[0];
}

}  // namespace gep::test_support
