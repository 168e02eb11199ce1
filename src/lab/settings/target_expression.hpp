// A target written as an expression of the cells in the infix form the
// report prints a winner in ("(u AND c) OR NOT a", "MAJ(c, a, 3)",
// "IF u THEN 1 ELSE 3"), so that a winner pasted back is its own target.
#pragma once

#include <string_view>

#include "base/target_rule.hpp"

namespace gep::lab {

// The rule the expression computes. Besides what the report writes it takes
// redundant brackets and a chain of one associative operator (a XOR b XOR c,
// read left to right); any other mix of operators needs brackets. "0" is the
// value of an argument read from an empty slot. Throws LabError naming the
// character where reading stopped and what was expected there.
Rule RuleOfExpression(std::string_view text);

}  // namespace gep::lab
