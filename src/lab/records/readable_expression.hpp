// A chromosome written as nested calls, e.g. "I(u, O(c, a), 3)", with the
// children exactly as the evaluator wires them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "expression/translation.hpp"

namespace gep::lab {

// An argument read from an empty slot is written "0", the value it counts as.
std::string ReadableExpression(const Expression& expression);
// Several genes are joined as the linking function joins them, in gene order:
// "O(O(g0, g1), g2)"; one gene is its own expression.
std::string ReadableExpression(std::span<const Expression> genes, char linking);

// Throws LabError unless `head` is a head a variant may have, `genes` a number
// of genes, and the chromosome that many genes of the head.
void CheckChromosome(std::string_view chromosome, int head, int genes);

// `chromosome` holds the symbols of `genes` genes of this head.
std::string ReadableChromosome(std::string_view chromosome, int head, int genes, char linking);

}  // namespace gep::lab
