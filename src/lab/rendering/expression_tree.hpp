// A winning chromosome as the tree people draw of it: built with the
// evaluator's own child wiring, laid out in levels, written in infix and
// checked against the fitness cases by a walk of its own.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/target_rule.hpp"
#include "gep.hpp"

namespace gep::lab {

// The symbol of an argument read from an empty slot, which counts as 0.
inline constexpr char kEmptyArgument = '0';

struct TreeNode {
  char symbol = kEmptyArgument;
  int depth = 0;
  double x = 0.0;  // in node spacings; the leftmost node of the tree stands at 0
  int arity = 0;
  std::array<int, 3> children{-1, -1, -1};
};

struct ExpressionTree {
  std::vector<TreeNode> nodes;  // node 0 is the root, then depth first, children in order
  int depth = 0;                // of the deepest node
  double width = 0.0;           // x of the rightmost node
};

// Throws LabError unless `chromosome` is one gene of this head (a head a
// variant may have) over the alphabet, with terminals only in the tail.
ExpressionTree BuildExpressionTree(std::string_view chromosome, int head,
                                   std::string_view alphabet = FunctionTerminalSet);

// "(u AND c) OR NOT a", each node in the infix form of its symbol's row of
// the symbol table (IF x THEN y ELSE z, MAJ(x, y, z), ...).
std::string InfixExpression(const ExpressionTree& tree);

// How many of the 128 fitness cases the tree answers as the target rule does.
int CorrectCases(const ExpressionTree& tree, const Rule& target = kClassicRule);

// The label of the symbol's row of the symbol table (AND, NOT, MAJ, ..., or the
// cell), "0" for an argument read from an empty slot.
std::string_view NodeLabel(char symbol);

// An inline <svg> element (no XML prolog) with class "expression-tree".
void WriteTreeSvg(const ExpressionTree& tree, std::ostream& out);

}  // namespace gep::lab
