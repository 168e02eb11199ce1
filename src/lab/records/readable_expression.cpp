#include "lab/records/readable_expression.hpp"

#include <span>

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

void CheckChromosome(std::string_view chromosome, int head) {
  const Setting& heads = *FindSetting("head");
  if (head < heads.lo || head > heads.hi)
    throw LabError("a head of " + std::to_string(head) + " is outside " + AllowedRange(heads));
  if (chromosome.size() != static_cast<std::size_t>(GeneLength(head)))
    throw LabError("a chromosome of head " + std::to_string(head) + " has " + std::to_string(GeneLength(head)) +
                   " symbols, not " + std::to_string(chromosome.size()));
}

std::string ReadableChromosome(std::string_view chromosome, int head) {
  CheckChromosome(chromosome, head);
  Expression expression;
  TranslateChromosome(chromosome, head, expression);
  return ReadableExpression(expression);
}

}  // namespace gep::lab
