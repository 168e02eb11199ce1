// A target written as an expression of the cells in the infix form the
// report prints a winner in ("(u AND c) OR NOT a", "MAJ(c, a, 3)",
// "IF u THEN 1 ELSE 3"), so that a winner pasted back is its own target.
#pragma once

#include <string_view>

#include "base/target_rule.hpp"
#include "expression/word_program.hpp"

namespace gep::lab {

// The expression as a program, one step per function as written, in the
// order they are evaluated; a lone cell or "0" is a program of no steps.
// Besides what the report writes it takes redundant brackets and a chain of
// one associative operator (a XOR b XOR c, read left to right); any other mix
// of operators needs brackets. "0" is the value of an argument read from an
// empty slot. Throws LabError naming the character where reading stopped and
// what was expected there.
WordProgram ProgramOfExpressionText(std::string_view text);

// The rule the expression computes: its program's.
Rule RuleOfExpression(std::string_view text);

}  // namespace gep::lab
