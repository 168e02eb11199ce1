// A chromosome written as nested calls, e.g. "I(u, O(c, a), 3)", with the
// children exactly as the evaluator wires them.
#pragma once

#include <string>
#include <string_view>

#include "expression/translation.hpp"

namespace gep::lab {

// An argument read from an empty slot is written "0", the value it counts as.
std::string ReadableExpression(const Expression& expression);

// The head length of a chromosome of 3 * head + 1 symbols, head 3..21 (46
// symbols and head 15 in the classic); throws LabError for any other length.
int HeadLengthOfChromosome(std::string_view chromosome);

// `chromosome` holds the symbols of one gene.
std::string ReadableChromosome(std::string_view chromosome);

}  // namespace gep::lab
