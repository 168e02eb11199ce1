#include "lab/settings/target_expression.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

// The cells of pattern n by letter.
bool Cell(int n, char letter) { return (n >> (6 - static_cast<int>(std::string_view("cbau123").find(letter)))) & 1; }

struct ExpressionCase {
  std::string text;
  std::function<bool(int)> output;
};

TEST(TargetExpression, ReadsTheReportsInfixForms) {
  const ExpressionCase cases[] = {
      {"c", [](int n) { return Cell(n, 'c'); }},
      {"2", [](int n) { return Cell(n, '2'); }},
      {"0", [](int) { return false; }},
      {"NOT b", [](int n) { return !Cell(n, 'b'); }},
      {"NOT NOT b", [](int n) { return Cell(n, 'b'); }},
      {"u AND c", [](int n) { return Cell(n, 'u') && Cell(n, 'c'); }},
      {"(u AND c) OR NOT a", [](int n) { return (Cell(n, 'u') && Cell(n, 'c')) || !Cell(n, 'a'); }},
      {"NOT a OR b", [](int n) { return !Cell(n, 'a') || Cell(n, 'b'); }},
      {"NOT (a OR b)", [](int n) { return !(Cell(n, 'a') || Cell(n, 'b')); }},
      {"a XOR 3", [](int n) { return Cell(n, 'a') != Cell(n, '3'); }},
      {"a NAND 3", [](int n) { return !(Cell(n, 'a') && Cell(n, '3')); }},
      {"a NOR 3", [](int n) { return !(Cell(n, 'a') || Cell(n, '3')); }},
      {"IF u THEN 1 ELSE (c AND 0)", [](int n) { return Cell(n, 'u') ? Cell(n, '1') : false; }},
      {"MAJ(c, a AND b, IF u THEN 1 ELSE 3)",
       [](int n) {
         return static_cast<int>(Cell(n, 'c')) + (Cell(n, 'a') && Cell(n, 'b')) +
                    (Cell(n, 'u') ? Cell(n, '1') : Cell(n, '3')) >=
                2;
       }},
      {"((c))", [](int n) { return Cell(n, 'c'); }},
      {"c XOR b XOR a XOR u XOR 1 XOR 2",
       [](int n) {
         return (Cell(n, 'c') + Cell(n, 'b') + Cell(n, 'a') + Cell(n, 'u') + Cell(n, '1') + Cell(n, '2')) % 2;
       }},
      {"a AND b AND 3", [](int n) { return Cell(n, 'a') && Cell(n, 'b') && Cell(n, '3'); }},
  };
  for (const ExpressionCase& c : cases) {
    const Rule rule = RuleOfExpression(c.text);
    for (int n = 0; n < kPatternCount; ++n) ASSERT_EQ(rule.Output(n), c.output(n)) << c.text << ", pattern " << n;
  }
}

TEST(TargetExpression, SaysWhereItStopsReading) {
  const struct {
    std::string text, message;
  } cases[] = {
      {"", "the expression is empty"},
      {"a AND b OR c", "'OR' at character 9 where the expression needs brackets, as AND and OR meet"},
      {"a NAND b NAND c", "'NAND' at character 10 where the expression needs brackets, as NAND is not associative"},
      {"a AND", "the expression ends where it needs a cell"},
      {"(a AND b", "the expression ends where it needs ')'"},
      {"a b", "'b' at character 3 where the expression needs the end of the expression"},
      {"d", "'d' at character 1 where the expression needs a cell"},
      {"MAJ(a, b)", "')' at character 9 where the expression needs ','"},
      {"a & b", "'&' at character 3 is not part of an expression"},
      {"and(a, b)", "'and' at character 1 where the expression needs a cell"},
      {std::string(100000, '(') + "a" + std::string(100000, ')'),
       "'(' at character 1001 where the expression needs fewer than 1000 levels of nesting"},
  };
  for (const auto& c : cases) {
    try {
      RuleOfExpression(c.text);
      ADD_FAILURE() << c.text << " was read";
    } catch (const LabError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << c.text << ": " << e.what();
    }
  }
}

// NOT's argument and IF's parts are single operands, so an operator after
// them joins the whole form; MAJ's arguments stand in its own brackets and are
// whole expressions.
TEST(TargetExpression, OperandsAndWholeExpressionsStandWhereTheGrammarPutsThem) {
  const ExpressionCase cases[] = {
      {"NOT a AND b", [](int n) { return !Cell(n, 'a') && Cell(n, 'b'); }},
      {"IF u THEN 1 ELSE c OR a", [](int n) { return (Cell(n, 'u') ? Cell(n, '1') : Cell(n, 'c')) || Cell(n, 'a'); }},
      {"IF u THEN NOT 1 ELSE c", [](int n) { return Cell(n, 'u') ? !Cell(n, '1') : Cell(n, 'c'); }},
      {"MAJ(a OR b, c XOR 3, NOT u)",
       [](int n) {
         return static_cast<int>(Cell(n, 'a') || Cell(n, 'b')) + (Cell(n, 'c') != Cell(n, '3')) + !Cell(n, 'u') >= 2;
       }},
  };
  for (const ExpressionCase& c : cases) {
    const Rule rule = RuleOfExpression(c.text);
    for (int n = 0; n < kPatternCount; ++n) ASSERT_EQ(rule.Output(n), c.output(n)) << c.text << ", pattern " << n;
  }
  try {
    RuleOfExpression("IF a AND b THEN c ELSE u");
    ADD_FAILURE() << "a compound condition without brackets was read";
  } catch (const LabError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("'AND' at character 6 where the expression needs 'THEN'"))
        << e.what();
  }
}

struct Operator {
  std::string name;
  bool (*apply)(bool, bool);
};

const Operator kOperators[] = {
    {"AND", [](bool x, bool y) { return x && y; }},    {"OR", [](bool x, bool y) { return x || y; }},
    {"XOR", [](bool x, bool y) { return x != y; }},    {"NAND", [](bool x, bool y) { return !(x && y); }},
    {"NOR", [](bool x, bool y) { return !(x || y); }},
};

std::string Refusal(const std::string& text) {
  try {
    RuleOfExpression(text);
  } catch (const LabError& e) {
    return e.what();
  }
  return "read";
}

// Two operators side by side have no precedence: every pair is refused
// where the second stands, and read as written once brackets group either way.
TEST(TargetExpression, RefusesEveryMixOfTwoOperatorsWithoutBrackets) {
  for (const Operator& first : kOperators) {
    for (const Operator& second : kOperators) {
      if (first.name == second.name) continue;
      const std::string mixed = "a " + first.name + " b " + second.name + " c";
      EXPECT_EQ(Refusal(mixed), "'" + second.name + "' at character " + std::to_string(first.name.size() + 6) +
                                    " where the expression needs brackets, as " + first.name + " and " + second.name +
                                    " meet");
      const Rule left = RuleOfExpression("(a " + first.name + " b) " + second.name + " c");
      const Rule right = RuleOfExpression("a " + first.name + " (b " + second.name + " c)");
      for (int n = 0; n < kPatternCount; ++n) {
        ASSERT_EQ(left.Output(n), second.apply(first.apply(Cell(n, 'a'), Cell(n, 'b')), Cell(n, 'c'))) << mixed;
        ASSERT_EQ(right.Output(n), first.apply(Cell(n, 'a'), second.apply(Cell(n, 'b'), Cell(n, 'c')))) << mixed;
      }
    }
  }
}

// The refusal holds wherever an expression stands, and after a chain.
TEST(TargetExpression, RefusesAMixWhereverTheExpressionStands) {
  const struct {
    std::string text, message;
  } cases[] = {
      {"a OR b OR c AND u", "'AND' at character 13 where the expression needs brackets, as OR and AND meet"},
      {"(a AND b OR c)", "'OR' at character 10 where the expression needs brackets, as AND and OR meet"},
      {"NOT a XOR b AND c", "'AND' at character 13 where the expression needs brackets, as XOR and AND meet"},
      {"(a AND b) OR c AND u", "'AND' at character 16 where the expression needs brackets, as OR and AND meet"},
      {"MAJ(a NOR b OR c, 1, 2)", "'OR' at character 13 where the expression needs brackets, as NOR and OR meet"},
      {"IF u THEN 1 ELSE (a AND b XOR c)",
       "'XOR' at character 27 where the expression needs brackets, as AND and XOR meet"},
      {"a NOR b NOR c", "'NOR' at character 9 where the expression needs brackets, as NOR is not associative"},
  };
  for (const auto& c : cases) EXPECT_EQ(Refusal(c.text), c.message) << c.text;
}

// The program holds one step per function as written, each after the steps
// of its arguments, and names cells by column and the empty slot by 0.
TEST(TargetExpression, ProgramHoldsTheFunctionsInTheOrderTheyAreEvaluated) {
  constexpr WordArgument c = 0, b = 1, a = 2, u = 3, one = 4, three = 6, z = kZeroArgument, f = kFirstResult;
  const struct {
    std::string text;
    std::vector<WordStep> steps;
    WordArgument root;
  } cases[] = {
      {"c", {}, c},
      {"3", {}, three},
      {"0", {}, z},
      {"((a))", {}, a},
      {"NOT b", {{'N', {b, z, z}}}, f},
      {"a AND b AND 3", {{'A', {a, b, z}}, {'A', {f, three, z}}}, f + 1},
      {"(u AND c) OR NOT a", {{'A', {u, c, z}}, {'N', {a, z, z}}, {'O', {f, f + 1, z}}}, f + 2},
      {"MAJ(c, a NAND b, IF u THEN 1 ELSE 0)", {{'D', {a, b, z}}, {'I', {u, one, z}}, {'M', {c, f, f + 1}}}, f + 2},
      {"NOT a XOR NOT NOT b", {{'N', {a, z, z}}, {'N', {b, z, z}}, {'N', {f + 1, z, z}}, {'X', {f, f + 2, z}}}, f + 3},
  };
  for (const auto& c : cases) {
    const WordProgram program = ProgramOfExpressionText(c.text);
    ASSERT_EQ(program.steps.size(), c.steps.size()) << c.text;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(program.steps[i].function, c.steps[i].function) << c.text << ", step " << i;
      EXPECT_EQ(program.steps[i].arguments, c.steps[i].arguments) << c.text << ", step " << i;
    }
    EXPECT_EQ(program.root, c.root) << c.text;
    EXPECT_EQ(RuleOfProgram(program), RuleOfExpression(c.text)) << c.text;
  }
}

// A step's result is named by 16 bits: the longest chain that fits is read,
// one function more is refused.
TEST(TargetExpression, RefusesMoreFunctionsThanAProgramCanName) {
  const std::size_t most = 0xFFFF - kFirstResult + 1;
  std::string chain = "a";
  for (std::size_t i = 0; i < most; ++i) chain += " XOR a";
  const WordProgram longest = ProgramOfExpressionText(chain);
  EXPECT_EQ(longest.steps.size(), most);
  EXPECT_EQ(longest.root, 0xFFFF);
  EXPECT_EQ(RuleOfProgram(longest), RuleOfExpression("a"));  // an odd count of a's
  chain += " XOR a";
  EXPECT_EQ(Refusal(chain), "the expression holds more than " + std::to_string(most) + " functions");
}

}  // namespace
}  // namespace gep::lab
