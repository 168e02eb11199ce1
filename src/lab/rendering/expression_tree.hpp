// A winning chromosome as the tree people draw of it: built with the
// evaluator's own child wiring, laid out in levels, written in infix and
// checked against the fitness cases by a walk of its own.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/shape.hpp"
#include "base/target_rule.hpp"
#include "gep.hpp"

namespace gep::lab {

// The symbol of an argument read from an empty slot, which counts as 0.
inline constexpr char kEmptyArgument = '0';

// The gene of a node that joins genes rather than belonging to one.
inline constexpr int kLinkingNode = -1;

struct TreeNode {
  char symbol = kEmptyArgument;
  int depth = 0;
  double x = 0.0;  // in node spacings; the leftmost node of the tree stands at 0
  int arity = 0;
  std::array<int, 3> children{-1, -1, -1};
  int gene = 0;  // the gene it comes from, or kLinkingNode
};

struct ExpressionTree {
  std::vector<TreeNode> nodes;  // node 0 is the root, then depth first, children in order
  int depth = 0;                // of the deepest node
  double width = 0.0;           // x of the rightmost node
  int genes = 1;
};

// Throws LabError unless `chromosome` is `genes` genes of this head (a head a
// variant may have) over the alphabet, with terminals only in each tail.
// Several genes are joined by `linking` in gene order, ((g0 L g1) L g2) ...:
// the linking nodes stand above the genes, whose roots share one level, and
// each gene is laid out apart from the others, left to right in gene order.
ExpressionTree BuildExpressionTree(std::string_view chromosome, int head, std::string_view alphabet, int genes,
                                   char linking);

// "(u AND c) OR NOT a", each node in the infix form of its symbol's row of
// the symbol table (IF x THEN y ELSE z, MAJ(x, y, z), ...).
std::string InfixExpression(const ExpressionTree& tree);

// How many of the 128 fitness cases the tree answers as the target rule does.
int CorrectCases(const ExpressionTree& tree, const Rule& target);

// The label of the symbol's row of the symbol table (AND, NOT, MAJ, ..., or the
// cell), "0" for an argument read from an empty slot.
std::string_view NodeLabel(char symbol);

// How linking nodes are drawn, in the tree and in its legend.
inline constexpr const char* kLinkingFill = "#ead7f2";
inline constexpr const char* kLinkingStroke = "#6a3d9a";

// An inline <svg> element (no XML prolog) with class "expression-tree". With
// several genes each gene stands in a frame of its own, named "gene 1" ...,
// and the linking nodes are drawn apart from the genes' functions.
void WriteTreeSvg(const ExpressionTree& tree, std::ostream& out);

}  // namespace gep::lab
