// A chromosome written as nested calls, e.g. "I(u, O(c, a), 3)", with the
// children exactly as the evaluator wires them.
#pragma once

#include <string>
#include <string_view>

#include "expression/translation.hpp"

namespace gep::lab {

// An argument read from an empty slot is written "0", the value it counts as.
std::string ReadableExpression(const Expression& expression);

// Throws LabError unless `head` is a head a variant may have and the
// chromosome is one gene of it.
void CheckChromosome(std::string_view chromosome, int head);

// `chromosome` holds the symbols of one gene of this head.
std::string ReadableChromosome(std::string_view chromosome, int head);

}  // namespace gep::lab
