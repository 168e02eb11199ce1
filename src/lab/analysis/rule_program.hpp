// A program for a rule known only by its table: its simplest form, read as
// an expression, so the bit-parallel automaton evaluates few functions.
#pragma once

#include "base/target_rule.hpp"
#include "expression/word_program.hpp"

namespace gep::lab {

WordProgram ProgramOfRule(const Rule& rule);

}  // namespace gep::lab
