// A rule as the command line names it, with the program the automaton runs.
#pragma once

#include <string>
#include <string_view>

#include "base/target_rule.hpp"
#include "expression/word_program.hpp"

namespace gep::lab {

struct RuleArgument {
  Rule rule;
  WordProgram program;
  std::string label;  // how the output names it
};

// A name of a named rule, 32 hex digits, or an expression in the target's
// infix form. A name or hex gets the program of its simplest form and is
// labelled by its name, else its hex; an expression keeps its own program, as
// written, and is its own label, on one line. Throws LabError with the parser's message.
RuleArgument ReadRuleArgument(std::string_view text);

}  // namespace gep::lab
