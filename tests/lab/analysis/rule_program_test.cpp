#include "lab/analysis/rule_program.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <random>

namespace gep::lab {
namespace {

void ExpectProgramComputes(const Rule& rule) { EXPECT_EQ(RuleOfProgram(ProgramOfRule(rule)), rule) << RuleHex(rule); }

TEST(RuleProgram, ComputesItsRule) {
  for (const NamedRule& named : NamedRules()) ExpectProgramComputes(named.rule);
  ExpectProgramComputes(RuleOf([](int n) { return std::popcount(static_cast<unsigned>(n)) % 2 == 1; }));
  ExpectProgramComputes(Rule{});
  ExpectProgramComputes(Rule{~std::uint64_t{0}, ~std::uint64_t{0}});
  std::mt19937_64 random(29);
  for (int i = 0; i < 40; ++i) ExpectProgramComputes(Rule{random(), random()});
}

// A rule of one cell needs no function at all.
TEST(RuleProgram, ACellAloneIsAProgramWithoutSteps) {
  const WordProgram program = ProgramOfRule(RuleOf([](int n) { return CellValue(n, 4); }));
  EXPECT_TRUE(program.steps.empty());
  EXPECT_EQ(program.root, 4);
}

}  // namespace
}  // namespace gep::lab
