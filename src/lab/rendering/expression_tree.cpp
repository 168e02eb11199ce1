#include "lab/rendering/expression_tree.hpp"

#include <algorithm>
#include <cstdio>
#include <span>

#include "base/symbols.hpp"
#include "expression/evaluate.hpp"
#include "fitness/fitness_cases.hpp"
#include "genome/alphabet.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/records/readable_expression.hpp"

namespace gep::lab {
namespace {

// Keeps the evaluator's node numbers out of the tree: an empty slot becomes a
// node of its own, so that it can be drawn and read as 0.
int AddNode(const Expression& expression, const ChildWiring& wiring, int node, int depth, int gene,
            ExpressionTree& tree) {
  const int index = static_cast<int>(tree.nodes.size());
  tree.nodes.emplace_back();
  tree.depth = std::max(tree.depth, depth);
  tree.nodes[index].gene = gene;
  if (node == kEmptyChild) {
    tree.nodes[index].depth = depth;
    return index;
  }
  const char symbol = expression.nodes[static_cast<std::size_t>(node)];
  const int arity = Arity(symbol);
  tree.nodes[index].symbol = symbol;
  tree.nodes[index].depth = depth;
  tree.nodes[index].arity = arity;
  for (int k = 0; k < arity; ++k) {
    const int child = AddNode(expression, wiring, wiring[static_cast<std::size_t>(node)][static_cast<std::size_t>(k)],
                              depth + 1, gene, tree);
    tree.nodes[index].children[static_cast<std::size_t>(k)] = child;
  }
  return index;
}

// The leftmost and rightmost x of a subtree at each depth below its root.
struct Contour {
  std::vector<double> left, right;
};

void Shift(ExpressionTree& tree, int node, double by) {
  TreeNode& n = tree.nodes[static_cast<std::size_t>(node)];
  n.x += by;
  for (int k = 0; k < n.arity; ++k) Shift(tree, n.children[static_cast<std::size_t>(k)], by);
}

// Each subtree is laid out on its own, then pushed right just far enough to
// keep one spacing from its left siblings at every depth they share; the
// parent is centred over its first and last child.
Contour Place(ExpressionTree& tree, int node) {
  TreeNode& n = tree.nodes[static_cast<std::size_t>(node)];
  if (n.arity == 0) {
    n.x = 0.0;
    return {{0.0}, {0.0}};
  }
  Contour below;
  for (int k = 0; k < n.arity; ++k) {
    const int child = n.children[static_cast<std::size_t>(k)];
    Contour sub = Place(tree, child);
    double by = 0.0;
    if (k > 0) {
      by = -1e300;
      const std::size_t shared = std::min(below.right.size(), sub.left.size());
      for (std::size_t d = 0; d < shared; ++d) by = std::max(by, below.right[d] + 1.0 - sub.left[d]);
      Shift(tree, child, by);
    }
    for (std::size_t d = 0; d < sub.left.size(); ++d) {
      if (d < below.left.size()) {
        below.right[d] = sub.right[d] + by;
      } else {
        below.left.push_back(sub.left[d] + by);
        below.right.push_back(sub.right[d] + by);
      }
    }
  }
  const TreeNode& first = tree.nodes[static_cast<std::size_t>(n.children[0])];
  const TreeNode& last = tree.nodes[static_cast<std::size_t>(n.children[static_cast<std::size_t>(n.arity - 1)])];
  n.x = (first.x + last.x) / 2.0;
  Contour contour{{n.x}, {n.x}};
  contour.left.insert(contour.left.end(), below.left.begin(), below.left.end());
  contour.right.insert(contour.right.end(), below.right.begin(), below.right.end());
  return contour;
}

void Layout(ExpressionTree& tree) {
  const Contour contour = Place(tree, 0);
  const double left = *std::min_element(contour.left.begin(), contour.left.end());
  const double right = *std::max_element(contour.right.begin(), contour.right.end());
  for (TreeNode& n : tree.nodes) n.x -= left;
  tree.width = right - left;
}

// Between the frames of two genes, in node spacings.
constexpr double kGeneGap = 1.5;

// The linking nodes, from the root down: the root joins the last gene, its
// first child the gene before, and so on to the node that joins genes 0 and 1.
std::vector<int> LinkingChain(const ExpressionTree& tree) {
  std::vector<int> chain;
  for (int node = 0; tree.nodes[static_cast<std::size_t>(node)].gene == kLinkingNode;
       node = tree.nodes[static_cast<std::size_t>(node)].children[0])
    chain.push_back(node);
  return chain;
}

// Each gene laid out on its own and set beside the one before it, whole, so
// that no two genes share a column; each linking node centred over what it joins.
void LayoutLinked(ExpressionTree& tree, const std::vector<int>& geneRoots) {
  double next = 0.0;
  for (std::size_t g = 0; g < geneRoots.size(); ++g) {
    Place(tree, geneRoots[g]);
    double left = 1e300, right = -1e300;
    for (const TreeNode& n : tree.nodes)
      if (n.gene == static_cast<int>(g)) left = std::min(left, n.x), right = std::max(right, n.x);
    for (TreeNode& n : tree.nodes)
      if (n.gene == static_cast<int>(g)) n.x += next - left;
    next += right - left + kGeneGap;
  }
  tree.width = next - kGeneGap;
  const std::vector<int> chain = LinkingChain(tree);
  for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
    TreeNode& n = tree.nodes[static_cast<std::size_t>(*link)];
    n.x = (tree.nodes[static_cast<std::size_t>(n.children[0])].x +
           tree.nodes[static_cast<std::size_t>(n.children[1])].x) /
          2.0;
  }
}

const TreeNode& Child(const ExpressionTree& tree, const TreeNode& node, int k) {
  return tree.nodes[static_cast<std::size_t>(node.children[static_cast<std::size_t>(k)])];
}

// The symbol's row of the table; nullptr for an argument read from an empty slot.
const Symbol* RowOf(char symbol) {
  const int row = SymbolRow(symbol);
  return row == kNoSymbol ? nullptr : &kSymbols[static_cast<std::size_t>(row)];
}

// The node in the infix form of its symbol's row. Inside the brackets of a
// call ("MAJ(x, y, z)") an argument stands as it is; elsewhere a compound
// argument is an operand, and a form of two or more arguments side by side
// brackets itself as an operand, so that the reader needs no precedence.
void WriteInfix(const ExpressionTree& tree, const TreeNode& node, bool operand, std::string& out) {
  const Symbol* row = RowOf(node.symbol);
  if (node.arity == 0 || row == nullptr) {
    out += NodeLabel(node.symbol);
    return;
  }
  const std::string_view form = row->infix;
  const bool call = form.ends_with(')');
  const bool bracketed = operand && !call && node.arity > 1;
  if (bracketed) out += '(';
  for (const char c : form) {
    if (c == 'x' || c == 'y' || c == 'z') WriteInfix(tree, Child(tree, node, c - 'x'), !call, out);
    else out += c;
  }
  if (bracketed) out += ')';
}

bool Value(const ExpressionTree& tree, const TreeNode& node, const FitnessCase& inputs) {
  const auto arg = [&](int k) { return Value(tree, Child(tree, node, k), inputs); };
  if (node.arity == 0 && SymbolRow(node.symbol) < kCellCount) return inputs[SymbolRow(node.symbol)] != 0;
  switch (node.symbol) {
    case 'N': return !arg(0);
    case 'A': return arg(0) && arg(1);
    case 'O': return arg(0) || arg(1);
    case 'X': return arg(0) != arg(1);
    case 'D': return !(arg(0) && arg(1));
    case 'R': return !(arg(0) || arg(1));
    case 'I': return arg(0) ? arg(1) : arg(2);
    case 'M': return static_cast<int>(arg(0)) + static_cast<int>(arg(1)) + static_cast<int>(arg(2)) >= 2;
    default: return false;  // an argument read from an empty slot
  }
}

// Drawing sizes in pixels.
constexpr double kSpacing = 44;   // between neighbouring node centres
constexpr double kLevelGap = 64;  // between levels
constexpr double kRadius = 18;
constexpr double kMargin = kRadius + 6;
// Scaled below this share of its size the labels would be too small to read;
// a wider tree scrolls instead.
constexpr double kSmallestScale = 0.8;
// A gene's frame: around its nodes, with its name above its root.
constexpr double kFramePadding = 8;
constexpr double kFrameLabel = 20;

std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string_view NodeTitle(const TreeNode& node) {
  const Symbol* row = RowOf(node.symbol);
  return row ? row->title : "argument read from an empty slot: counts as 0";
}

}  // namespace

std::string_view NodeLabel(char symbol) {
  const Symbol* row = RowOf(symbol);
  return row ? row->label : std::string_view("0");
}

ExpressionTree BuildExpressionTree(std::string_view chromosome, int head, std::string_view alphabet, int genes,
                                   char linking) {
  CheckChromosome(chromosome, head, genes);
  if (genes > 1 && LinkingOrder(linking) == std::string_view::npos)
    throw LabError("'" + std::string(1, linking) + "' is not a linking function");
  const auto geneLength = static_cast<std::size_t>(GeneLength(head));
  for (std::size_t p = 0; p < chromosome.size(); ++p) {
    const char symbol = chromosome[p];
    if (alphabet.find(symbol) == std::string_view::npos)
      throw LabError("the chromosome holds a symbol that is not of the alphabet at position " + std::to_string(p));
    if (p % geneLength >= static_cast<std::size_t>(head) && Arity(symbol) != 0)
      throw LabError("the chromosome holds a function in its tail, at position " + std::to_string(p));
  }
  std::vector<Expression> expressions(static_cast<std::size_t>(genes));
  TranslateChromosomes<kAnyLengths>(chromosome, head, {expressions, genes});
  ExpressionTree tree;
  tree.genes = genes;
  if (genes == 1) {
    AddNode(expressions.front(), WireChildren(expressions.front()), 0, 0, 0, tree);
    Layout(tree);
    return tree;
  }
  // Joined in gene order: the node joining genes 0..k stands k levels above
  // the genes' roots, its first child what joins genes 0..k-1.
  std::vector<int> geneRoots(static_cast<std::size_t>(genes));
  const auto add = [&](const auto& self, int k) -> int {
    const int depth = genes - 1 - k;
    const auto addGene = [&](int g) {
      const Expression& e = expressions[static_cast<std::size_t>(g)];
      return geneRoots[static_cast<std::size_t>(g)] = AddNode(e, WireChildren(e), 0, genes - 1, g, tree);
    };
    if (k == 0) return addGene(0);
    const int index = static_cast<int>(tree.nodes.size());
    tree.nodes.push_back({linking, depth, 0.0, 2, {-1, -1, -1}, kLinkingNode});
    const int joined = self(self, k - 1);
    const int gene = addGene(k);
    tree.nodes[static_cast<std::size_t>(index)].children = {joined, gene, -1};
    return index;
  };
  add(add, genes - 1);
  LayoutLinked(tree, geneRoots);
  return tree;
}

std::string InfixExpression(const ExpressionTree& tree) {
  std::string out;
  WriteInfix(tree, tree.nodes.front(), false, out);
  return out;
}

int CorrectCases(const ExpressionTree& tree, const Rule& target) {
  int correct = 0;
  for (const FitnessCase& inputs : MakeFitnessCaseTable(target))
    correct += Value(tree, tree.nodes.front(), inputs) == (inputs[kExpected] != 0) ? 1 : 0;
  return correct;
}

void WriteTreeSvg(const ExpressionTree& tree, std::ostream& out) {
  // Room for the frames around the genes.
  const double margin = kMargin + (tree.genes > 1 ? kFramePadding : 0.0);
  const double width = tree.width * kSpacing + 2 * margin;
  const double height = tree.depth * kLevelGap + 2 * margin;
  const auto x = [&](const TreeNode& n) { return margin + n.x * kSpacing; };
  const auto y = [&](const TreeNode& n) { return margin + n.depth * kLevelGap; };
  const auto cx = [&](const TreeNode& n) { return Num(x(n)); };
  const auto cy = [&](const TreeNode& n) { return Num(y(n)); };
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"expression-tree\" role=\"img\" width=\"" << Num(width)
      << "\" height=\"" << Num(height) << "\" viewBox=\"0 0 " << Num(width) << ' ' << Num(height)
      << "\" style=\"min-width:" << Num(width * kSmallestScale)
      << "px\" font-family=\"sans-serif\" text-anchor=\"middle\">\n"
      << "<title>Expression tree, " << tree.nodes.size() << " nodes";
  if (tree.genes > 1) out << ", " << tree.genes << " genes joined by " << NodeLabel(tree.nodes.front().symbol);
  out << "</title>\n";
  for (int g = 0; g < (tree.genes > 1 ? tree.genes : 0); ++g) {
    double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
    for (const TreeNode& n : tree.nodes)
      if (n.gene == g) {
        left = std::min(left, x(n)), right = std::max(right, x(n));
        top = std::min(top, y(n)), bottom = std::max(bottom, y(n));
      }
    left -= kRadius + kFramePadding, right += kRadius + kFramePadding;
    top -= kRadius + kFrameLabel, bottom += kRadius + kFramePadding;
    out << "<g class=\"gene\"><rect x=\"" << Num(left) << "\" y=\"" << Num(top) << "\" width=\"" << Num(right - left)
        << "\" height=\"" << Num(bottom - top)
        << "\" rx=\"8\" fill=\"#f7f7f7\" stroke=\"#999999\" stroke-width=\"1\" stroke-dasharray=\"5 3\"/>"
        << "<text x=\"" << Num(left + 6) << "\" y=\"" << Num(top + 13)
        << "\" font-size=\"11\" text-anchor=\"start\" fill=\"#555555\">gene " << g + 1 << "</text></g>\n";
  }
  out << "<g stroke=\"#666\" stroke-width=\"1.5\">\n";
  for (const TreeNode& n : tree.nodes)
    for (int k = 0; k < n.arity; ++k) {
      const TreeNode& c = Child(tree, n, k);
      out << "<line x1=\"" << cx(n) << "\" y1=\"" << cy(n) << "\" x2=\"" << cx(c) << "\" y2=\"" << cy(c) << "\"/>\n";
    }
  out << "</g>\n";
  for (const TreeNode& n : tree.nodes) {
    const bool empty = n.symbol == kEmptyArgument, linking = n.gene == kLinkingNode;
    const char* kind = empty ? "empty" : linking ? "linking" : n.arity == 0 ? "terminal" : "function";
    const char* fill = empty ? "#ffffff" : linking ? kLinkingFill : n.arity == 0 ? "#fff2cc" : "#dbe9f6";
    const char* stroke = empty ? "#777777" : linking ? kLinkingStroke : n.arity == 0 ? "#a66f00" : "#08519c";
    out << "<g class=\"node " << kind << "\"><title>" << NodeTitle(n)
        << (linking ? ", the linking function: joins the genes in order" : "") << "</title>"
        << "<circle cx=\"" << cx(n) << "\" cy=\"" << cy(n) << "\" r=\"" << Num(kRadius) << "\" fill=\"" << fill
        << "\" stroke=\"" << stroke << "\" stroke-width=\"" << (empty ? "1.5\" stroke-dasharray=\"4 3" : "2") << "\"/>";
    // Function names fit the circle at a smaller size than single letters.
    const bool word = n.arity > 0;
    out << "<text x=\"" << cx(n) << "\" y=\"" << Num(kMargin + n.depth * kLevelGap + (word ? 4 : 5.5))
        << "\" font-size=\"" << (word ? "11" : "16") << "\" font-weight=\"bold\" fill=\""
        << (empty ? "#777777" : "#1a1a1a") << "\">" << NodeLabel(n.symbol) << "</text></g>\n";
  }
  out << "</svg>\n";
}

}  // namespace gep::lab
