#include "fitness/density_fitness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "expression/word_program.hpp"
#include "fitness/density_rows.hpp"
#include "fitness/table_automaton.hpp"
#include "gep.hpp"
#include "support/kernel_paths.hpp"

namespace gep {
namespace {

Shape DensityShape(int cells, int rows) {
  Shape shape;
  shape.fitness = FitnessKind::kDensity;
  shape.hitThreshold = 0;
  shape.cells = cells;
  shape.rows = rows;
  return shape;
}

Expression Translated(const std::string& chromosome, int head) {
  Expression e;
  TranslateChromosome(chromosome, head, e);
  return e;
}

// Rules by hand, as chromosomes of head 4 (a tail of 9).
struct HandRule {
  const char* name;
  std::string chromosome;
};
const std::vector<HandRule> kHandRules = {
    {"identity", "uuuuuuuuuuuuu"},
    {"all to 0", "AuNuuuuuuuuuu"},           // u AND NOT u
    {"majority of three", "Mau1uuuuuuuuu"},  // MAJ(a, u, 1)
    {"GKL", "IuMMu13cauuuu"},                // IF u THEN MAJ(u, 1, 3) ELSE MAJ(c, a, u)
};

// Each rule's hits are the rows of its generation it classifies, as the
// one-cell-at-a-time simulator classifies those same rows; the same rule
// twice scores the same, and an individual marked invalid scores none.
TEST(DensityFitness, HitsAreTheRowsClassifiedOneCellAtATime) {
  const Shape shape = DensityShape(21, 100);
  std::vector<Expression> expressions;
  std::vector<TruthTable> responses;
  for (const HandRule& r : kHandRules) {
    expressions.push_back(Translated(r.chromosome, 4));
    const Rule rule = RuleOfProgram(ProgramOfExpression(expressions.back()));
    responses.push_back({rule.low, rule.high});
  }
  expressions.push_back(expressions[3]);  // GKL again
  responses.push_back(responses[3]);
  expressions.push_back(expressions[3]);  // and once invalid
  responses.push_back(responses[3]);
  std::vector<char> marks(expressions.size(), kValidMark);
  marks.back() = 'E';
  std::vector<TruthTable> rows(static_cast<std::size_t>(shape.cells));
  const std::uint32_t seed = 12;
  DrawGenerationRows(shape, seed, 1, 3, rows);
  for (const auto& [name, kernels] : test_support::KernelSets()) {
    std::vector<int> hits(expressions.size(), -1);
    DensityHits(shape, {expressions, 1}, marks, responses, rows, hits, kernels);
    for (std::size_t i = 0; i < kHandRules.size(); ++i) {
      const Rule rule{responses[i].low, responses[i].high};
      int expected = 0;
      for (int k = 0; k < shape.rows; ++k) {
        const Row row =
            DensityRow(GenerationRowsSeed(seed), FirstGenerationRow(shape, 1, 3) + static_cast<std::uint64_t>(k),
                       shape.cells, Density::kUniform);
        expected += ClassifyRow(rule, row, StepsAllowed(shape)).outcome == RowOutcome::kCorrect;
      }
      EXPECT_EQ(hits[i], expected) << kHandRules[i].name << ", " << name;
    }
    EXPECT_EQ(hits[4], hits[3]) << name;
    EXPECT_EQ(hits[5], 0) << name;
  }
}

// Worked by hand on rows of the uniform density: all-to-0 classifies exactly
// the rows with fewer 1s than 0s, at step 1; the identity only the uniform
// rows, at step 0.
TEST(DensityFitness, HandCountsOfTheSimplestRules) {
  const Shape shape = DensityShape(9, 128);
  std::vector<TruthTable> rows(static_cast<std::size_t>(shape.cells));
  DrawGenerationRows(shape, 5, 0, 0, rows);
  int fewerOnes = 0, uniform = 0;
  for (int k = 0; k < shape.rows; ++k) {
    int ones = 0;
    for (const TruthTable& cell : rows) ones += cell.Bit(k);
    fewerOnes += 2 * ones < shape.cells;
    uniform += ones == 0 || ones == shape.cells;
  }
  ASSERT_GT(uniform, 0);
  const std::vector<Expression> expressions = {Translated(kHandRules[1].chromosome, 4),
                                               Translated(kHandRules[0].chromosome, 4)};
  const std::vector<TruthTable> responses = {TruthTable{}, TruthTable{1, 0}};
  const std::vector<char> marks(2, kValidMark);
  std::vector<int> hits(2);
  DensityHits(shape, {expressions, 1}, marks, responses, rows, hits);
  EXPECT_EQ(hits[0], fewerOnes);
  EXPECT_EQ(hits[1], uniform);
}

// One draw of rows a generation, the same for any individual by
// construction; another run or generation draws others, the same one the
// same rows. The counts of 1s of 100 generations' rows of 7 cells follow the
// uniform density: a chi-square test of fixed seed at significance 0.001
// (7 degrees of freedom, critical value 24.32).
TEST(DensityFitness, GenerationsDrawTheirOwnRowsOfUniformDensity) {
  const Shape shape = DensityShape(7, 128);
  const auto draw = [&](int run, int generation) {
    std::vector<TruthTable> rows(static_cast<std::size_t>(shape.cells));
    DrawGenerationRows(shape, 99, run, generation, rows);
    return rows;
  };
  EXPECT_EQ(draw(0, 1), draw(0, 1));
  EXPECT_NE(draw(0, 1), draw(0, 2));
  EXPECT_NE(draw(0, 1), draw(1, 1));
  std::vector<int> counts(8);
  for (int generation = 0; generation < 100; ++generation) {
    const std::vector<TruthTable> rows = draw(0, generation);
    for (int k = 0; k < shape.rows; ++k) {
      int ones = 0;
      for (const TruthTable& cell : rows) ones += cell.Bit(k);
      ++counts[static_cast<std::size_t>(ones)];
    }
  }
  const double expected = 100.0 * 128 / 8;
  double chi = 0;
  for (const int c : counts) chi += (c - expected) * (c - expected) / expected;
  EXPECT_LT(chi, 24.32);
}

}  // namespace
}  // namespace gep
