#include "lab/analysis/rule_program.hpp"

#include "lab/analysis/simplest_form.hpp"
#include "lab/settings/target_expression.hpp"

namespace gep::lab {

WordProgram ProgramOfRule(const Rule& rule) { return ProgramOfExpressionText(SimplestFormOf(rule).sum); }

}  // namespace gep::lab
