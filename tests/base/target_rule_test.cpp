#include "base/target_rule.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace gep {
namespace {

// A pattern written as its cells c b a u 1 2 3, left to right.
int Pattern(std::string_view cells) { return std::stoi(std::string(cells), nullptr, 2); }

struct HandCase {
  std::string_view cells;  // c b a u 1 2 3
  bool output;
};

struct NamedCase {
  std::string_view name;
  std::string_view hex;  // worked out apart from this code
  std::string_view dependsOn;
  std::vector<HandCase> cases;
};

class NamedTargets : public testing::TestWithParam<NamedCase> {};

TEST_P(NamedTargets, HaveTheirDefinitionsOutputs) {
  const NamedCase& c = GetParam();
  const NamedRule* named = FindNamedRule(c.name);
  ASSERT_NE(named, nullptr);
  for (const HandCase& hand : c.cases) EXPECT_EQ(named->rule.Output(Pattern(hand.cells)), hand.output) << hand.cells;
  EXPECT_EQ(RuleHex(named->rule), c.hex);
  EXPECT_EQ(RuleFromHex(c.hex), named->rule);
  EXPECT_EQ(CellsOf(named->rule), c.dependsOn);
  EXPECT_EQ(RuleText(named->rule), c.name);
}

INSTANTIATE_TEST_SUITE_P(Names, NamedTargets,
                         testing::Values(
                             // u = 0: 3 and any of c, a, 1; u = 1: c, or a, 1 and 3.
                             NamedCase{"classic",
                                       "ffaaffaaffaaffaaa0aa00a0a0aa00a0",
                                       "cau13",
                                       {{"0000000", 0},
                                        {"1111111", 1},
                                        {"0000101", 1},
                                        {"0000111", 1},
                                        {"1000000", 0},
                                        {"1001000", 1},
                                        {"0011101", 1},
                                        {"0011100", 0},
                                        {"1101000", 1},
                                        {"1110000", 0}}},
                             NamedCase{"majority",
                                       "fffefee8fee8e880fee8e880e8808000",
                                       "cbau123",
                                       {{"0000000", 0},
                                        {"1110000", 0},
                                        {"1111000", 1},
                                        {"0001111", 1},
                                        {"1010101", 1},
                                        {"0101010", 0},
                                        {"1111111", 1}}},
                             // A 0 in the middle takes the majority of itself, a and c; a 1 of itself, 1 and 3.
                             NamedCase{"gkl",
                                       "fafffa00fafffa00fa00fa00fa00fa00",
                                       "cau13",
                                       {{"1010000", 1},
                                        {"1000000", 0},
                                        {"0010111", 0},
                                        {"0001000", 0},
                                        {"0001100", 1},
                                        {"0001001", 1},
                                        {"1111010", 0},
                                        {"0000111", 0}}},
                             // Address c b selects a, u, 1 or 2; 3 plays no part.
                             NamedCase{"multiplexer6",
                                       "ccccccccf0f0f0f0ff00ff00ffff0000",
                                       "cbau12",
                                       {{"0010000", 1},
                                        {"0001111", 0},
                                        {"0101000", 1},
                                        {"0110111", 0},
                                        {"1000100", 1},
                                        {"1011011", 0},
                                        {"1100010", 1},
                                        {"1111101", 0}}},
                             // Even parity of c b a u 1 2; 3 plays no part.
                             NamedCase{"parity6",
                                       "c33c3cc33cc3c33c3cc3c33cc33c3cc3",
                                       "cbau12",
                                       {{"0000000", 1},
                                        {"0000001", 1},
                                        {"1000000", 0},
                                        {"1100000", 1},
                                        {"1111110", 1},
                                        {"1111111", 1},
                                        {"0111110", 0},
                                        {"0101011", 0}}}),
                         [](const testing::TestParamInfo<NamedCase>& info) { return std::string(info.param.name); });

// Rule-number order: bit k of the number is pattern k. The cell c alone is 1
// exactly in patterns 64..127, the upper half; 3 alone in the odd patterns.
TEST(TargetRule, TheHexIsInRuleNumberOrder) {
  const Rule c = RuleOf([](int n) { return CellValue(n, 0); });
  EXPECT_EQ(c.high, ~std::uint64_t{0});
  EXPECT_EQ(c.low, 0u);
  EXPECT_EQ(RuleHex(c), "ffffffffffffffff0000000000000000");
  const Rule three = RuleOf([](int n) { return CellValue(n, 6); });
  EXPECT_EQ(RuleHex(three), "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
  Rule last;
  last.Set(127);
  EXPECT_EQ(RuleHex(last), "80000000000000000000000000000000");
  Rule first;
  first.Set(0);
  EXPECT_EQ(RuleHex(first), "00000000000000000000000000000001");
}

TEST(TargetRule, HexReadsBothCasesAndRefusesAnythingElse) {
  EXPECT_EQ(RuleFromHex("FFAAFFAAFFAAFFAAA0AA00A0A0AA00A0"), kClassicRule);
  for (const std::string_view bad : {"", "ffaaffaaffaaffaaa0aa00a0a0aa00a", "ffaaffaaffaaffaaa0aa00a0a0aa00a00",
                                     "ffaaffaaffaaffaaa0aa00a0a0aa00ag", "0xffaaffaaffaaffaaa0aa00a0a0aa00a0"})
    EXPECT_FALSE(RuleFromHex(bad)) << bad;
}

TEST(TargetRule, DefaultTerminalsAreTheCellsATargetDependsOn) {
  EXPECT_EQ(DefaultTerminals(kClassicRule), "cuau1u3");
  EXPECT_EQ(DefaultTerminals(FindNamedRule("parity6")->rule), "cbau12");
  EXPECT_EQ(DefaultTerminals(FindNamedRule("gkl")->rule), "cau13");
  EXPECT_EQ(DefaultTerminals(RuleOf([](int n) { return CellValue(n, 1) != CellValue(n, 5); })), "b2");
  EXPECT_EQ(DefaultTerminals(Rule{}), "");
  EXPECT_EQ(RuleText(Rule{}), "00000000000000000000000000000000");
}

}  // namespace
}  // namespace gep
