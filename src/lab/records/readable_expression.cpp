#include "lab/records/readable_expression.hpp"

#include <span>
#include <vector>

#include "expression/evaluate.hpp"
#include "genome/alphabet.hpp"
#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

void Write(const Expression& expression, const ChildWiring& children, int node, std::string& out) {
  if (node == kEmptyChild) {
    out += '0';
    return;
  }
  const char symbol = expression.nodes[static_cast<std::size_t>(node)];
  out += symbol;
  const int arity = Arity(symbol);
  if (arity == 0) return;
  out += '(';
  for (int k = 0; k < arity; ++k) {
    if (k > 0) out += ", ";
    Write(expression, children, children[static_cast<std::size_t>(node)][static_cast<std::size_t>(k)], out);
  }
  out += ')';
}

}  // namespace

std::string ReadableExpression(const Expression& expression) {
  if (!HasRoot(expression)) return "0";
  std::string out;
  Write(expression, WireChildren(expression), 0, out);
  return out;
}

std::string ReadableExpression(std::span<const Expression> genes, char linking) {
  if (genes.size() == 1) return ReadableExpression(genes.front());
  if (!HasRoot(genes.front())) return "0";
  std::string out = ReadableExpression(genes.front());
  for (std::size_t g = 1; g < genes.size(); ++g)
    out = std::string(1, linking) + "(" + out + ", " + ReadableExpression(genes[g]) + ")";
  return out;
}

void CheckChromosome(std::string_view chromosome, int head, int genes) {
  const Setting& heads = *FindSetting("head");
  if (head < heads.lo || head > heads.hi)
    throw LabError("a head of " + std::to_string(head) + " is outside " + AllowedRange(heads));
  if (genes < 1 || genes > kMaxGenes)
    throw LabError(std::to_string(genes) + " genes are outside " + AllowedRange(*FindSetting("genes")));
  const int length = genes * GeneLength(head);
  if (chromosome.size() != static_cast<std::size_t>(length))
    throw LabError("a chromosome of " + (genes > 1 ? std::to_string(genes) + " genes of " : std::string()) + "head " +
                   std::to_string(head) + " has " + std::to_string(length) + " symbols, not " +
                   std::to_string(chromosome.size()));
}

std::string ReadableChromosome(std::string_view chromosome, int head, int genes, char linking) {
  CheckChromosome(chromosome, head, genes);
  std::vector<Expression> expressions(static_cast<std::size_t>(genes));
  TranslateChromosomes<kAnyLengths>(chromosome, head, {expressions, genes});
  return ReadableExpression(expressions, linking);
}

}  // namespace gep::lab
