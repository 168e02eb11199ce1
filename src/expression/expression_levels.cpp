#include "expression/expression_levels.hpp"

#include <algorithm>

#include "genome/alphabet.hpp"

namespace gep {
namespace {

// Bit k is set for a character that equals terminal entry k (c u a u 1 u 3).
constexpr std::array<std::uint8_t, 256> kTerminalEntryFlags = [] {
  std::array<std::uint8_t, 256> flags{};
  for (int k = 0; k < kTerminalCount; ++k) {
    const auto c = static_cast<unsigned char>(FunctionTerminalSet[kFunctionCount + k]);
    for (int e = 0; e < kTerminalCount; ++e)
      if (static_cast<unsigned char>(FunctionTerminalSet[kFunctionCount + e]) == c) flags[c] |= 1u << e;
  }
  return flags;
}();

}  // namespace

void TranslateChromosome(std::span<const char, kGeneLength> chromosome, Expression& expression) {
  std::copy(chromosome.begin(), chromosome.end(), expression.nodes.begin());
  expression.levelSize.fill(0);
  expression.capped = false;
  std::uint8_t terminals = 0;
  int functionEnd = 0;
  int p = 0;
  int width = 1;
  // The level count and the end of the gene bound the loops only for
  // chromosomes that break the head/tail layout; the operators never make one.
  for (int level = 0; level < kLevels; ++level) {
    if (width > kLevelWidth) expression.capped = true;
    const int start = p;
    const int end = std::min({p + width, p + kLevelWidth, kGeneLength});
    int next = 0;
    for (; p < end; ++p) {
      const auto c = static_cast<unsigned char>(chromosome[p]);
      next += kArity[c];
      if (kArity[c] != 0) functionEnd = p + 1;
      terminals |= kTerminalEntryFlags[c];
    }
    expression.levelSize[level] = static_cast<std::uint8_t>(end - start);
    if (next == 0) break;
    width = next;
    // An expression cut short leaves arguments unplaced; only the cursor wiring
    // knows what such a grid evaluates to.
    if (p == kGeneLength || level == kLevels - 1) {
      expression.capped = true;
      break;
    }
  }
  expression.nodeCount = static_cast<std::uint8_t>(p);
  expression.functionEnd = static_cast<std::uint8_t>(functionEnd);
  expression.terminalFlags = terminals;
}

void BuildExpressionLevels(const PopulationSymbols& symbols, ExpressionLevels& levels) {
  for (int i = 0; i < kPopulationSize; ++i)
    TranslateChromosome(std::span<const char, kGeneLength>(symbols.data() + i * kGeneLength, kGeneLength),
                        levels[i]);
}

char LevelSlot(const Expression& expression, int level, int slot) {
  int begin = 0;
  for (int l = 0; l < level; ++l) begin += expression.levelSize[l];
  return slot < expression.levelSize[level] ? expression.nodes[begin + slot] : kEmptySlot;
}

std::array<char, kLevelSlots> RenderGrid(const Expression& expression) {
  std::array<char, kLevelSlots> grid;
  grid.fill(kEmptySlot);
  int begin = 0;
  for (int level = 0; level < kLevels; ++level) {
    std::copy_n(expression.nodes.begin() + begin, expression.levelSize[level],
                grid.begin() + level * kLevelWidth);
    begin += expression.levelSize[level];
  }
  return grid;
}

void RejectExpression(Expression& expression) {
  expression.levelSize.fill(0);
  expression.nodeCount = 0;
  expression.functionEnd = 0;
}

}  // namespace gep
