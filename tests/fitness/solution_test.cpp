// I(u, O(c, A(a, A(1, 3))), A(3, O(c, O(a, 1)))) reproduces the target rule:
// through coverage, evaluation and scoring it must reach the maximum fitness.
#include <gtest/gtest.h>

#include <string>

#include "base/rules.hpp"
#include "expression/evaluate.hpp"
#include "expression/terminal_coverage.hpp"
#include "fitness/scoring.hpp"
#include "support/classic_sizes.hpp"
#include "support/literal_evaluator.hpp"

namespace gep {
namespace {

constexpr int kSolver = 17;

class KnownSolution : public testing::TestWithParam<char> {};

TEST_P(KnownSolution, AnswersAllCasesAndScoresTheMaximum) {
  const std::string solution = "IuOAcA3OaAcO13a1";
  PopulationSymbols symbols;
  for (int i = 0; i < kPopulationSize; ++i) {
    // The others lack a terminal and are rejected.
    const auto chromosome = literal::ChromosomeFrom(i == kSolver ? solution : "OAOcua1u", GetParam());
    std::copy(chromosome.begin(), chromosome.end(), symbols.begin() + i * kGeneLength);
  }
  PopulationExpressions levels;
  TranslateChromosomes<kClassicLengths>(symbols, kHeadLength, {levels, 1});
  const CoverageResult coverage = CheckTerminalCoverage(MallocAllocator, {levels, 1}, kTerminalEntries, true);
  ASSERT_FALSE(coverage.failedAllocation);
  ASSERT_EQ(coverage.validCount, 1);
  ASSERT_TRUE(HasRoot(levels[kSolver]));

  const HeapTable<FitnessCase> pCasosFitness = BuildFitnessCases(MallocAllocator, MakeFitnessCaseTable(kClassicRule));
  ASSERT_TRUE(pCasosFitness);
  const std::span<const FitnessCase, kCaseCount> cases(pCasosFitness.get(), kCaseCount);
  const CaseColumns columns = ColumnsOf(cases);
  ValidityMarks marks;
  ResponseTables responses{};
  const Evaluation evaluation =
      EvaluatePopulation(MallocAllocator, {levels, 1}, columns, marks, responses, kDefaultLinking);
  ASSERT_FALSE(evaluation.failedAllocation);

  const literal::IndividualResponses oracle =
      literal::EvaluateIndividual(literal::TranslateChromosome(std::span<const char, kGeneLength>(
                                      symbols.data() + kSolver * kGeneLength, kGeneLength)),
                                  cases);
  for (int k = 0; k < kCaseCount; ++k) {
    const std::uint16_t expected = cases[static_cast<std::size_t>(k)][kExpected];
    EXPECT_EQ(responses[kSolver].Bit(k), expected == 1) << "case " << k;
    EXPECT_EQ(oracle[static_cast<std::size_t>(k)], expected) << "case " << k;
  }

  Scores scores;
  ScoreGeneration(marks, responses, columns[kExpected], scores, kHitThreshold);
  EXPECT_EQ(scores.fitness[kSolver], kMaxFitness);
  EXPECT_EQ(scores.bestFitness, kMaxFitness);
  EXPECT_EQ(scores.bestIndex, kSolver);
  for (int i = 0; i < kPopulationSize; ++i) {
    if (i == kSolver) continue;
    EXPECT_EQ(scores.fitness[static_cast<std::size_t>(i)], 0.0) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(AnyTerminalsAfter, KnownSolution, testing::Values('c', 'u', 'a', '1', '3'),
                         [](const testing::TestParamInfo<char>& info) { return std::string("Fill_") + info.param; });

}  // namespace
}  // namespace gep
