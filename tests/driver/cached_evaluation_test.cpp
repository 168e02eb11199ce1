#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rules.hpp"
#include "base/target_rule.hpp"
#include "driver/program.hpp"
#include "support/experiment_fixture.hpp"

namespace gep {
namespace {

using test_support::StreamExperiment;

struct ShapeCase {
  const char* name;
  Shape shape;
};

Shape ThreeGenes() {
  Shape shape;
  shape.genes = 3;
  shape.head = 5;
  shape.linking = 'O';
  return shape;
}

Shape Multiplexer() {
  Shape shape;
  shape.target = FindNamedRule("multiplexer6")->rule;
  SetTerminalEntries(shape, DefaultTerminals(shape.target));
  return shape;
}

struct Checked {
  int passes = 0;
  int valid = 0;
  int repeated = 0;  // valid individuals whose first gene's prefix was kept before their pass
};

// Runs generations of a few runs; after every scoring, evaluates the pass's
// expressions again without the cache and compares each valid answer.
// `identical` makes every individual of each fresh population a copy of the first.
Checked RunAgainstThePlainPath(const Shape& shape, bool identical) {
  StreamExperiment fixture("", shape);
  Experiment& e = *fixture.experiment;
  fixture.UseStringResults();
  e.generator = 2024;
  e.solutionReported = true;
  Checked checked;
  const auto genes = static_cast<std::size_t>(shape.genes);
  std::vector<char> marks(e.validityMarks.size());
  std::vector<TruthTable> plain(e.responses.size());
  std::vector<bool> keptBefore;
  e.hooks.generationScored = [&](const ScoredGeneration&) {
    ++checked.passes;
    const Evaluation evaluation = EvaluatePopulation(MallocAllocator, e.expressions, e.caseColumns, marks, plain,
                                                     shape.genes, shape.linking);
    ASSERT_FALSE(evaluation.failedAllocation);
    ASSERT_EQ(marks, e.validityMarks);
    for (std::size_t i = 0; i < plain.size(); ++i) {
      if (marks[i] != kValidMark) continue;
      ++checked.valid;
      checked.repeated += keptBefore[i];
      ASSERT_EQ(plain[i], e.responses[i]) << "pass " << checked.passes << " individual " << i;
    }
  };
  const int length = ChromosomeLength(shape);
  for (e.run = 0; e.run < 3; ++e.run) {
    MakeInitialPopulation(e);
    e.history = NewRunHistory(shape);
    for (int generation = 0; generation < 30;) {
      if (identical && generation == 0)
        for (int i = 1; i < shape.population; ++i) {
          std::copy_n(e.populationCodes.begin(), length, e.populationCodes.begin() + i * length);
          std::copy_n(e.populationSymbols.begin(), length, e.populationSymbols.begin() + i * length);
        }
      // What the cache holds before the pass, for the first gene of each individual.
      std::vector<Expression> next(e.expressions.size());
      TranslateChromosomes<kAnyLengths>(e.populationSymbols, shape.head, next);
      keptBefore.assign(e.responses.size(), false);
      for (std::size_t i = 0; i < keptBefore.size(); ++i)
        keptBefore[i] = HasRoot(next[i * genes]) && !next[i * genes].capped &&
                        e.truthTables.Find(PrefixOf(next[i * genes])).has_value();
      const PassOutcome outcome = RunGenerationPass(e, generation);
      if (outcome == PassOutcome::Reproduced) ++generation;
      else if (outcome != PassOutcome::Restarted) break;
    }
  }
  return checked;
}

class CachedEvaluation : public testing::TestWithParam<ShapeCase> {};

TEST_P(CachedEvaluation, AnswersAsThePlainPathOverRealGenerations) {
  const Checked checked = RunAgainstThePlainPath(GetParam().shape, false);
  EXPECT_GE(checked.passes, 60);
  // Answers came from the cache, not only from evaluation.
  EXPECT_GT(checked.repeated, checked.valid / 20);
}

TEST_P(CachedEvaluation, AnswersAsThePlainPathFromAPopulationOfOneIndividual) {
  const Checked checked = RunAgainstThePlainPath(GetParam().shape, true);
  EXPECT_GE(checked.passes, 60);
  EXPECT_GT(checked.repeated, checked.valid / 20);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CachedEvaluation,
                         testing::Values(ShapeCase{"classic", Shape{}}, ShapeCase{"threeGenes", ThreeGenes()},
                                         ShapeCase{"multiplexer6", Multiplexer()}),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gep
