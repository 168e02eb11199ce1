#include "fitness/ring_automaton.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fitness/density_rows.hpp"
#include "fitness/table_automaton.hpp"
#include "support/kernel_paths.hpp"
#include "support/rule_programs.hpp"

namespace gep {
namespace {

using test_support::CellProgram;
using test_support::FunctionProgram;
using test_support::StepResult;
constexpr WordArgument kA = test_support::kCellA, kU = test_support::kCellU, kOne = test_support::kCellOne;

WordProgram Gkl() { return test_support::GklProgram(); }

// Cars move right into a free cell: (a AND NOT u) OR (u AND 1).
WordProgram Rule184() {
  WordProgram program;
  program.steps.push_back({'N', {kU, kZeroArgument, kZeroArgument}});
  program.steps.push_back({'A', {kA, StepResult(0), kZeroArgument}});
  program.steps.push_back({'A', {kU, kOne, kZeroArgument}});
  program.steps.push_back({'O', {StepResult(1), StepResult(2), kZeroArgument}});
  program.root = StepResult(3);
  return program;
}

Row RowOf(std::string_view text) {
  Row row;
  for (const char c : text) row.push_back(c == '1');
  return row;
}

std::string TextOf(const Row& row) {
  std::string text;
  for (const std::uint8_t c : row) text += c ? '1' : '0';
  return text;
}

// One row through the bit-parallel pass, in bit 0 of every cell's word.
Row StepInWords(const WordProgram& program, const Row& row, const Kernels& kernels) {
  const std::size_t n = row.size();
  std::vector<TruthTable> withMargins(n + 6);
  for (std::size_t i = 0; i < n + 6; ++i)
    if (row[(i + n - 3) % n]) withMargins[i].Set(0);
  std::vector<TruthTable> next(n);
  StepWords(program, withMargins, next, kernels);
  Row out;
  for (const TruthTable& w : next) out.push_back(w.Bit(0));
  return out;
}

struct HandCase {
  const char* name;
  WordProgram program;
  const char* row;
  std::vector<const char*> after;  // the row after 1, 2, ... steps
};

// Worked by hand, each showing the wrap-around at both ends of the ring.
const std::vector<HandCase>& HandCases() {
  static const std::vector<HandCase> cases = {
      {"identity", CellProgram(kU), "1100100", {"1100100", "1100100"}},
      {"shift left", CellProgram(kOne), "1100100", {"1001001", "0010011"}},
      {"shift right", CellProgram(kA), "1100100", {"0110010", "0011001"}},
      {"all to 0", CellProgram(kZeroArgument), "1101101", {"0000000", "0000000"}},
      {"majority of three", FunctionProgram('M', {kA, kU, kOne}), "1010011", {"1100011", "1100011"}},
      {"rule 184", Rule184(), "1100101", {"1010011", "0101011"}},
  };
  return cases;
}

TEST(RingAutomaton, HandWorkedRules) {
  for (const HandCase& c : HandCases()) {
    const Rule rule = RuleOfProgram(c.program);
    Row table = RowOf(c.row);
    std::vector<Row> words(test_support::KernelSets().size(), table);
    for (const char* expected : c.after) {
      table = StepRow(rule, table);
      EXPECT_EQ(TextOf(table), expected) << c.name << ", one cell at a time";
      for (std::size_t k = 0; k < words.size(); ++k) {
        words[k] = StepInWords(c.program, words[k], test_support::KernelSets()[k].kernels);
        EXPECT_EQ(TextOf(words[k]), expected) << c.name << ", bit-parallel, " << test_support::KernelSets()[k].name;
      }
    }
  }
}

struct EndCase {
  const char* name;
  WordProgram program;
  const char* row;
  int steps;
  RowOutcome outcome;
  int step;
};

TEST(RingAutomaton, HowRowsEnd) {
  const WordProgram notU = FunctionProgram('N', {kU, kZeroArgument, kZeroArgument});
  const WordProgram allOnes = FunctionProgram('N', {kZeroArgument, kZeroArgument, kZeroArgument});
  const std::vector<EndCase> cases = {
      {"uniform at the start, kept", Gkl(), "0000000", 10, RowOutcome::kCorrect, 0},
      {"uniform 1s at the start, kept", Gkl(), "1111111", 10, RowOutcome::kCorrect, 0},
      {"uniform at the start, not kept", allOnes, "0000000", 10, RowOutcome::kWrongUniform, 1},
      // NOT u keeps neither uniform row: they take turns, a cycle of two
      // found against the checkpoint of step 2.
      {"rule that does not keep all-0s", notU, "0000000", 10, RowOutcome::kCycling, 4},
      {"a still row is a cycle", CellProgram(kU), "0010110", 10, RowOutcome::kCycling, 1},
      // A shift returns after 7 steps; against the checkpoint of step 8.
      {"a cycle of seven", CellProgram(kOne), "0010110", 20, RowOutcome::kCycling, 15},
      {"a cycle not yet found", CellProgram(kOne), "0010110", 14, RowOutcome::kUnsettled, 14},
      {"settles at the majority", FunctionProgram('M', {kA, kU, kOne}), "1101111", 5, RowOutcome::kCorrect, 1},
      {"settles at the minority", CellProgram(kZeroArgument), "1101111", 5, RowOutcome::kWrongUniform, 1},
  };
  for (const EndCase& c : cases) {
    const Rule rule = RuleOfProgram(c.program);
    const RowEnd end = ClassifyRow(rule, RowOf(c.row), c.steps);
    EXPECT_EQ(end.outcome, c.outcome) << c.name;
    EXPECT_EQ(end.step, c.step) << c.name;
    for (const auto& [name, kernels] : test_support::KernelSets()) {
      std::vector<TruthTable> cells;
      for (const std::uint8_t bit : RowOf(c.row)) cells.push_back(bit ? TruthTable{1, 0} : TruthTable{});
      const BlockOutcomes block = ClassifyBlock(c.program, rule, cells, TruthTable{1, 0}, c.steps, kernels);
      OutcomeCounts expected;
      expected.Add(c.outcome);
      EXPECT_EQ(block.Counts(), expected) << c.name << ", " << name;
      EXPECT_EQ(block.stepsRun, c.step) << c.name << ", " << name;
    }
  }
}

std::string RandomChromosome(std::mt19937& random, int head) {
  const std::string functions = "IMAOXDRN", cells = "cbau123";
  std::string chromosome;
  for (int i = 0; i < head; ++i)
    chromosome += random() % 4 ? functions[random() % functions.size()] : cells[random() % cells.size()];
  for (int i = 0; i < 2 * head + 1; ++i) chromosome += cells[random() % cells.size()];
  return chromosome;
}

// Every row of a block ends as the one-cell-at-a-time simulator says, for
// random rules, rows, sizes and row counts that do not fill the block.
TEST(RingAutomaton, BlockAgreesWithOneCellAtATime) {
  std::mt19937 random(184);
  const std::vector<int> sizes = {7, 9, 31, 33, 63, 65, 149, 301};
  const std::vector<int> rowCounts = {1, 5, 64, 100, 128};
  OutcomeCounts seen;
  for (int trial = 0; trial < 40; ++trial) {
    WordProgram program;
    if (trial % 8 == 0) {
      program = Gkl();
    } else {
      const int head = 3 + static_cast<int>(random() % 8);
      Expression e;
      TranslateChromosome(RandomChromosome(random, head), head, e);
      program = ProgramOfExpression(e);
    }
    const Rule rule = RuleOfProgram(program);
    const int cells = sizes[static_cast<std::size_t>(trial) % sizes.size()];
    const int rows = rowCounts[static_cast<std::size_t>(trial) % rowCounts.size()];
    const int steps = trial % 3 == 0 ? 2 * cells : 1 + static_cast<int>(random() % 20);
    const Density density = trial % 2 ? Density::kUniform : Density::kBinomial;
    std::vector<TruthTable> words(static_cast<std::size_t>(cells));
    DrawRowWords(static_cast<std::uint64_t>(trial), 0, rows, density, words);
    BlockOutcomes expected;
    for (int r = 0; r < rows; ++r) {
      const RowEnd end = ClassifyRow(
          rule, DensityRow(static_cast<std::uint64_t>(trial), static_cast<std::uint64_t>(r), cells, density), steps);
      seen.Add(end.outcome);
      TruthTable& bits = end.outcome == RowOutcome::kCorrect        ? expected.correct
                         : end.outcome == RowOutcome::kWrongUniform ? expected.wrongUniform
                         : end.outcome == RowOutcome::kCycling      ? expected.cycling
                                                                    : expected.unsettled;
      bits.Set(r);
    }
    TruthTable inUse;
    for (int r = 0; r < rows; ++r) inUse.Set(r);
    for (const auto& [name, kernels] : test_support::KernelSets()) {
      const BlockOutcomes block = ClassifyBlock(program, rule, words, inUse, steps, kernels);
      EXPECT_EQ(block.correct, expected.correct) << "trial " << trial << ", " << name;
      EXPECT_EQ(block.wrongUniform, expected.wrongUniform) << "trial " << trial << ", " << name;
      EXPECT_EQ(block.cycling, expected.cycling) << "trial " << trial << ", " << name;
      EXPECT_EQ(block.unsettled, expected.unsettled) << "trial " << trial << ", " << name;
    }
  }
  // The comparison saw every way a row can end.
  EXPECT_GT(seen.correct, 0u);
  EXPECT_GT(seen.wrongUniform, 0u);
  EXPECT_GT(seen.cycling, 0u);
  EXPECT_GT(seen.unsettled, 0u);
}

TEST(RingAutomaton, EvenRingsRefused) {
  const std::vector<TruthTable> cells(8);
  EXPECT_THROW(ClassifyBlock(Gkl(), RuleOfProgram(Gkl()), cells, TruthTable{1, 0}, 4), std::invalid_argument);
  EXPECT_THROW(ClassifyRow(RuleOfProgram(Gkl()), Row(8), 4), std::invalid_argument);
}

}  // namespace
}  // namespace gep
