#include "lab/analysis/rule_argument.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lab/analysis/rule_program.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/settings/target_expression.hpp"

namespace gep::lab {
namespace {

TEST(RuleArgument, ANameOrHexGetsTheProgramOfItsSimplestForm) {
  const Rule gkl = FindNamedRule("gkl")->rule;
  const struct {
    std::string text;
    Rule rule;
    std::string label;
  } cases[] = {
      {"gkl", gkl, "gkl"},
      {"classic", kClassicRule, "classic"},
      // A hex that is a named rule's is labelled by the name, in either case.
      {RuleHex(gkl), gkl, "gkl"},
      {"0123456789ABCDEF0123456789abcdef", *RuleFromHex("0123456789abcdef0123456789abcdef"),
       "0123456789abcdef0123456789abcdef"},
  };
  for (const auto& c : cases) {
    const RuleArgument argument = ReadRuleArgument(c.text);
    EXPECT_EQ(argument.rule, c.rule) << c.text;
    EXPECT_EQ(argument.label, c.label) << c.text;
    EXPECT_EQ(argument.program.steps.size(), ProgramOfRule(c.rule).steps.size()) << c.text;
    EXPECT_EQ(RuleOfProgram(argument.program), c.rule) << c.text;
  }
}

// An expression runs as written, not as its simplest form, and names itself
// on one line.
TEST(RuleArgument, AnExpressionKeepsItsOwnProgram) {
  const std::string text = "  MAJ(u,\n\tu, a AND NOT a)  ";
  const RuleArgument argument = ReadRuleArgument(text);
  EXPECT_EQ(argument.rule, RuleOfExpression("u"));
  EXPECT_EQ(argument.program.steps.size(), 3u);
  EXPECT_TRUE(ProgramOfRule(argument.rule).steps.empty());
  EXPECT_EQ(argument.label, "MAJ(u, u, a AND NOT a)");
}

TEST(RuleArgument, ARuleThatIsNoneOfTheThreeQuotesTheParser) {
  const struct {
    std::string text, message;
  } cases[] = {
      {"gkl2", "rule 'gkl2' is not a name, 32 hex digits or an expression: 'gkl2' at character 1 where"},
      {"a AND", "rule 'a AND' is not a name, 32 hex digits or an expression: the expression ends where it needs"},
      {std::string(31, 'f'), "rule '" + std::string(31, 'f') + "' is not a name, 32 hex digits or an expression: '"},
      {"", "rule '' is not a name, 32 hex digits or an expression: the expression is empty"},
  };
  for (const auto& c : cases) {
    try {
      ReadRuleArgument(c.text);
      ADD_FAILURE() << c.text << " was read";
    } catch (const LabError& e) {
      EXPECT_TRUE(e.text.starts_with(c.message)) << e.text;
    }
  }
}

}  // namespace
}  // namespace gep::lab
