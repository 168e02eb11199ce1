// The translation of every chromosome into its expression. The tree is read
// breadth-first into 16 levels of at most 26 slots, "#" for an empty slot; its
// nodes are always a prefix of the chromosome, level after level, so an
// expression is kept as that expressed prefix. The level sizes and the slot
// view below give the 416-character grid wherever it is wanted.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "gep.hpp"

namespace gep {

struct Expression {
  // The whole chromosome; the expressed nodes are nodes[0, nodeCount), breadth-first.
  std::array<char, kGeneLength> nodes{};
  std::uint8_t nodeCount = 0;  // 0 once rejected: every slot is then "#"
  // Read with the 26-slot cap (or cut short by the end of the gene or the last
  // level): its children are then not simply the next nodes in breadth-first order.
  bool capped = false;
  std::uint8_t terminalFlags = 0;  // bit k: terminal entry k of the alphabet occurs among the nodes
  // Unless capped: the functions in breadth-first order, each with the node of
  // its first argument (the others follow it).
  std::uint8_t functionCount = 0;
  std::array<std::uint8_t, kGeneLength> functionNode{};
  std::array<std::uint8_t, kGeneLength> firstArgument{};
};

// The expression of every individual, in population order.
using PopulationExpressions = std::array<Expression, kPopulationSize>;

void TranslateChromosome(std::span<const char, kGeneLength> chromosome, Expression& expression);
void TranslateChromosomes(const PopulationSymbols& symbols, PopulationExpressions& expressions);

using LevelSizes = std::array<std::uint8_t, kLevels>;

// How many nodes each level holds; all zero for a rejected expression.
LevelSizes LevelSizesOf(const Expression& expression);

// The character in slot `slot` of level `level`, "#" when empty.
char LevelSlot(const Expression& expression, int level, int slot);

// Clears the grid, as the terminal coverage check does with a rejected expression.
void RejectExpression(Expression& expression);

inline bool HasRoot(const Expression& expression) { return expression.nodeCount != 0; }

}  // namespace gep
