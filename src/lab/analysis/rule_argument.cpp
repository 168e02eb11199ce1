#include "lab/analysis/rule_argument.hpp"

#include <cctype>
#include <optional>

#include "lab/analysis/rule_program.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/settings/target_expression.hpp"

namespace gep::lab {
namespace {

// An expression's label on one line: its blanks, tabs and line ends as single blanks.
std::string OneLine(std::string_view text) {
  std::string line;
  bool blank = false;
  for (const char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = !line.empty();
      continue;
    }
    if (blank) line += ' ';
    blank = false;
    line += c;
  }
  return line;
}

}  // namespace

RuleArgument ReadRuleArgument(std::string_view text) {
  std::optional<Rule> known;
  if (const NamedRule* named = FindNamedRule(text)) known = named->rule;
  else known = RuleFromHex(text);
  if (known) return {*known, ProgramOfRule(*known), RuleText(*known)};
  try {
    WordProgram program = ProgramOfExpressionText(text);
    const Rule rule = RuleOfProgram(program);
    return {rule, std::move(program), OneLine(text)};
  } catch (const LabError& error) {
    throw LabError("rule '" + std::string(text) + "' is not a name, 32 hex digits or an expression: " + error.text);
  }
}

}  // namespace gep::lab
