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

int HeadLengthOfChromosome(std::string_view chromosome) {
  const int length = static_cast<int>(chromosome.size());
  const Setting& heads = *FindSetting("head");
  for (int head = heads.lo; head <= heads.hi; ++head)
    if (GeneLength(head) == length) return head;
  throw LabError("a chromosome has 3 * head + 1 symbols for a head of 3 to " + std::to_string(kMaxHeadLength) +
                   " (46 in the classic), not " + std::to_string(length));
}

std::string ReadableChromosome(std::string_view chromosome) {
  Expression expression;
  TranslateChromosome(chromosome, HeadLengthOfChromosome(chromosome), expression);
  return ReadableExpression(expression);
}

}  // namespace gep::lab
