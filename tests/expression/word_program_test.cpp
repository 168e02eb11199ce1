#include "expression/word_program.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/inspection.hpp"
#include "support/kernel_paths.hpp"

namespace gep {
namespace {

// The 128 patterns as columns in rule-number order, so that an expression's
// truth table over them is its rule.
CaseColumns PatternColumns() {
  CaseColumns columns{};
  for (int n = 0; n < kPatternCount; ++n)
    for (int k = 0; k < kCellCount; ++k)
      if (CellValue(n, k)) columns[static_cast<std::size_t>(k)].Set(n);
  return columns;
}

// With `wide`, only the three-argument functions, so that levels fill past
// their width and get capped.
std::string RandomChromosome(std::mt19937& random, int head, bool wide = false) {
  const std::string functions = wide ? "IM" : "IMAOXDRN", cells = "cbau123";
  std::string chromosome;
  for (int i = 0; i < head; ++i) {
    const bool function = wide || random() % 3 != 0;
    chromosome += function ? functions[random() % functions.size()] : cells[random() % cells.size()];
  }
  for (int i = 0; i < 2 * head + 1; ++i) chromosome += cells[random() % cells.size()];
  return chromosome;
}

Expression Translated(const std::string& chromosome, int head) {
  Expression e;
  TranslateChromosome(chromosome, head, e);
  return e;
}

// Every expression the engine can form, capped levels included, computes the
// same rule as a program as it does in the engine's own evaluation.
TEST(WordProgram, ComputesWhatEvaluationComputes) {
  std::mt19937 random(31);
  const CaseColumns columns = PatternColumns();
  int capped = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const bool wide = trial % 4 == 0;
    const int head = wide ? kMaxHeadLength : 1 + static_cast<int>(random() % kMaxHeadLength);
    const std::string chromosome = RandomChromosome(random, head, wide);
    const Expression e = Translated(chromosome, head);
    capped += e.capped;
    const TruthTable expected = test_support::EvaluateExpression(e, columns);
    const Rule rule = RuleOfProgram(ProgramOfExpression(e));
    ASSERT_EQ(rule, (Rule{expected.low, expected.high})) << chromosome << " head " << head;
  }
  EXPECT_GT(capped, 0) << "no capped expression was drawn";
}

TEST(WordProgram, RejectedExpressionIsZero) {
  Expression e = Translated("Aucbau123", 4);
  RejectExpression(e);
  const WordProgram program = ProgramOfExpression(e);
  EXPECT_TRUE(program.steps.empty());
  EXPECT_EQ(RuleOfProgram(program), Rule{});
}

TEST(WordProgram, GenesJoinedInOrder) {
  // u, then NOT c, joined by AND then by XOR with 3: ((u AND NOT c) XOR 3).
  const std::vector<Expression> genes = {Translated("uuu", 1), Translated("Nccc", 1), Translated("333", 1)};
  EXPECT_EQ(RuleOfProgram(ProgramOfGenes(std::span(genes).first(1), 'A')),
            RuleOf([](int n) { return CellValue(n, 3); }));
  const std::vector<Expression> joined = {Translated("uuu", 1), Translated("Ncuu", 1)};
  EXPECT_EQ(RuleOfProgram(ProgramOfGenes(joined, 'A')),
            RuleOf([](int n) { return CellValue(n, 3) && !CellValue(n, 0); }));
  const WordProgram three = ProgramOfGenes(genes, 'X');
  EXPECT_EQ(RuleOfProgram(three),
            RuleOf([](int n) { return (CellValue(n, 3) != !CellValue(n, 0)) != CellValue(n, 6); }));
}

// A pass over a ring's cells on every path equals the program applied cell by
// cell, for chunks that end inside and exactly at the chunk's width.
TEST(WordProgram, PassOverCellsOnEveryPath) {
  std::mt19937_64 random(7);
  std::mt19937 chromosomes(8);
  for (const std::size_t cells : {1u, 7u, 31u, 32u, 33u, 64u, 149u}) {
    // One gene, and three long ones: past the steps kept on the stack.
    const int head = cells % 2 ? 8 : kMaxHeadLength;
    std::vector<Expression> genes;
    for (int g = 0; g < (cells % 2 ? 1 : 3); ++g)
      genes.push_back(Translated(RandomChromosome(chromosomes, head), head));
    const WordProgram program = ProgramOfGenes(genes, 'X');
    const Rule rule = RuleOfProgram(program);
    std::vector<TruthTable> withMargins(cells + 6);
    for (TruthTable& w : withMargins) w = {random(), random()};
    std::vector<TruthTable> expected(cells);
    for (std::size_t i = 0; i < cells; ++i)
      for (int r = 0; r < 128; ++r) {
        int pattern = 0;
        for (int k = 0; k < kCellCount; ++k)
          pattern = 2 * pattern + withMargins[i + static_cast<std::size_t>(k)].Bit(r);
        if (rule.Output(pattern)) expected[i].Set(r);
      }
    for (const auto& [name, kernels] : test_support::KernelSets()) {
      std::vector<TruthTable> next(cells);
      StepWords(program, withMargins, next, kernels);
      EXPECT_EQ(next, expected) << name << ", " << cells << " cells";
    }
  }
}

TEST(WordProgram, PassNeedsItsMargins) {
  const std::vector<TruthTable> withMargins(10);
  std::vector<TruthTable> next(5);
  EXPECT_THROW(StepWords(WordProgram{}, withMargins, next), std::invalid_argument);
}

}  // namespace
}  // namespace gep
