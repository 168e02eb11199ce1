// The vector translation against the symbol loop on the populations real
// passes make, for the classic, several genes and another target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rules.hpp"
#include "base/target_rule.hpp"
#include "driver/program.hpp"
#include "support/experiment_fixture.hpp"
#include "support/same_expression.hpp"

namespace gep {
namespace {

using test_support::ExpectSameExpression;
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

// Runs 30 generations of three runs and translates every scored pass's
// population both ways. `identical` makes every individual of each run's
// first population a copy of the first. Returns the passes compared.
int CompareOverRealPasses(const Shape& shape, bool identical) {
  const CpuFeatures detected = DetectCpuFeatures();
  StreamExperiment fixture("", shape);
  Experiment& e = *fixture.experiment;
  fixture.UseStringResults();
  e.generator = 2024;
  e.solutionReported = true;
  int passes = 0;
  std::vector<Expression> plain(e.expressions.size()), vector(e.expressions.size());
  e.hooks.generationScored = [&](const ScoredGeneration&) {
    ++passes;
    TranslateChromosomes(e.populationSymbols, shape.head, plain, CpuFeatures{});
    TranslateChromosomes(e.populationSymbols, shape.head, vector, detected);
    for (std::size_t i = 0; i < plain.size(); ++i)
      ExpectSameExpression(vector[i], plain[i], "pass " + std::to_string(passes) + ", gene " + std::to_string(i));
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
      const PassOutcome outcome = RunGenerationPass(e, generation);
      if (outcome == PassOutcome::Reproduced) ++generation;
      else if (outcome != PassOutcome::Restarted) break;
    }
  }
  return passes;
}

class TranslationPathsOverPasses : public testing::TestWithParam<ShapeCase> {
 protected:
  void SetUp() override {
    const CpuFeatures detected = DetectCpuFeatures();
    if (!detected.avx2 || !detected.popcnt) GTEST_SKIP() << "no AVX2 on this processor";
  }
};

TEST_P(TranslationPathsOverPasses, AgreeOnEveryPopulation) { EXPECT_GE(CompareOverRealPasses(GetParam().shape, false), 60); }

TEST_P(TranslationPathsOverPasses, AgreeFromAPopulationOfOneIndividual) {
  EXPECT_GE(CompareOverRealPasses(GetParam().shape, true), 60);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TranslationPathsOverPasses,
                         testing::Values(ShapeCase{"classic", Shape{}}, ShapeCase{"threeGenes", ThreeGenes()},
                                         ShapeCase{"multiplexer6", Multiplexer()}),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gep
