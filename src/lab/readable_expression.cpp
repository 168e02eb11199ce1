#include "lab/readable_expression.hpp"

#include <span>

#include "expression/evaluate.hpp"
#include "genome/alphabet.hpp"
#include "lab/lab_error.hpp"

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

std::string ReadableChromosome(std::string_view chromosome) {
  if (chromosome.size() != static_cast<std::size_t>(kGeneLength))
    throw LabError("a chromosome has " + std::to_string(kGeneLength) + " symbols, not " +
                   std::to_string(chromosome.size()));
  Expression expression;
  TranslateChromosome(std::span<const char, kGeneLength>(chromosome.data(), kGeneLength), expression);
  return ReadableExpression(expression);
}

}  // namespace gep::lab
