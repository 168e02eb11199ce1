// The breadth-first translation of every chromosome into levels of its
// expression tree: 16 levels of at most 26 slots, "#" for an empty slot.
//
// The nodes of an expression are always a prefix of its chromosome, level after
// level, so a grid is kept as that prefix and the size of each level; the slot
// view below gives the 416-character grid wherever it is wanted.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "gep.hpp"

namespace gep {

struct Expression {
  std::array<char, kGeneLength> nodes{};  // expressed symbols, breadth-first; [0, nodeCount)
  std::array<std::uint8_t, kLevels> levelSize{};
  std::uint8_t nodeCount = 0;  // 0 once rejected: every slot is then "#"
  bool capped = false;  // a level needed more than 26 slots, or the gene ended first
  std::uint8_t functionEnd = 0;    // one past the last function among the nodes
  std::uint8_t terminalFlags = 0;  // bit k: terminal entry k of the alphabet occurs among the nodes
};

using ExpressionLevels = std::array<Expression, kPopulationSize>;

void TranslateChromosome(std::span<const char, kGeneLength> chromosome, Expression& expression);
void BuildExpressionLevels(const PopulationSymbols& symbols, ExpressionLevels& levels);

// The character in slot `slot` of level `level`, "#" when empty.
char LevelSlot(const Expression& expression, int level, int slot);

// The whole grid in storage order: level after level, 26 slots each.
std::array<char, kLevelSlots> RenderGrid(const Expression& expression);

// Clears the grid, as the terminal coverage check does with a rejected expression.
void RejectExpression(Expression& expression);

inline bool HasRoot(const Expression& expression) { return expression.nodeCount != 0; }

}  // namespace gep
