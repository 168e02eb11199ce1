// The shortcuts of a pass against the plain way on the populations real
// passes make, for the classic, several genes and another target: the vector
// translation against the symbol loop, and truth tables inherited from parents
// against evaluating every gene.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/rules.hpp"
#include "base/target_rule.hpp"
#include "driver/program.hpp"
#include "support/experiment_fixture.hpp"
#include "support/kernel_paths.hpp"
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

// Runs 30 generations of three runs and calls `scored` after every scored
// pass. `identical` makes every individual of each run's first population a
// copy of the first. Returns the scored passes.
int RunRealPasses(const Shape& shape, bool identical, const std::function<void(Experiment&, int pass)>& scored) {
  StreamExperiment fixture("", shape);
  Experiment& e = *fixture.experiment;
  fixture.UseStringResults();
  e.generator = 2024;
  e.solutionReported = true;
  int passes = 0;
  e.hooks.generationScored = [&](const ScoredGeneration&) { scored(e, ++passes); };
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

// Translates every scored pass's population both ways.
int CompareTranslations(const Shape& shape, bool identical) {
  std::vector<Expression> plain, other;
  return RunRealPasses(shape, identical, [&](Experiment& e, int pass) {
    plain.resize(e.expressions.size());
    other.resize(e.expressions.size());
    TranslateChromosomes<kAnyLengths>(e.populationSymbols, shape.head, {plain, shape.genes}, Kernels{});
    for (const auto& [path, kernels] : test_support::KernelSets()) {
      TranslateChromosomes<kAnyLengths>(e.populationSymbols, shape.head, {other, shape.genes}, kernels);
      for (std::size_t i = 0; i < plain.size(); ++i)
        ExpectSameExpression(other[i], plain[i],
                             path + ", pass " + std::to_string(pass) + ", gene " + std::to_string(i));
    }
  });
}

// Evaluates every scored pass's expressions again, every gene from scratch,
// and compares the answers and gene truth tables the pass kept. Returns the
// valid genes that were expressed as their parent's, whose tables the pass
// inherited.
int CompareInheritedTables(const Shape& shape, bool identical) {
  std::vector<char> marks;
  std::vector<TruthTable> responses, geneTables;
  int inherited = 0;
  RunRealPasses(shape, identical, [&](Experiment& e, int pass) {
    marks.resize(e.validityMarks.size());
    responses.resize(e.responses.size());
    geneTables.resize(e.geneTables.size());
    const auto genes = static_cast<std::size_t>(shape.genes);
    // Every evaluation path from scratch against the pass's, which inherited.
    for (const auto& [path, kernels] : test_support::KernelSets()) {
      EvaluatePopulation(MallocAllocator, {e.expressions, shape.genes}, e.caseColumns, marks, responses, shape.linking,
                         geneTables, {}, kernels);
      for (std::size_t i = 0; i < marks.size(); ++i) {
        ASSERT_EQ(e.validityMarks[i], marks[i]) << path << ", pass " << pass << ", individual " << i;
        if (marks[i] != kValidMark) continue;
        ASSERT_EQ(e.responses[i], responses[i]) << path << ", pass " << pass << ", individual " << i;
        for (std::size_t g = 0; g < genes; ++g)
          ASSERT_EQ(e.geneTables[i * genes + g], geneTables[i * genes + g])
              << path << ", pass " << pass << ", gene " << i * genes + g;
      }
    }
    for (std::size_t i = 0; i < marks.size(); ++i) {
      const std::int32_t parent = e.parents[i];
      if (marks[i] != kValidMark || parent == kNoParent) continue;
      for (std::size_t g = 0; g < genes; ++g)
        inherited += SameExpressed(e.expressions[i * genes + g],
                                   e.parentExpressions[static_cast<std::size_t>(parent) * genes + g]);
    }
  });
  return inherited;
}

class TranslationPathsOverPasses : public testing::TestWithParam<ShapeCase> {};

TEST_P(TranslationPathsOverPasses, AgreeOnEveryPopulation) {
  EXPECT_GE(CompareTranslations(GetParam().shape, false), 60);
}

TEST_P(TranslationPathsOverPasses, AgreeFromAPopulationOfOneIndividual) {
  EXPECT_GE(CompareTranslations(GetParam().shape, true), 60);
}

class InheritedTablesOverPasses : public testing::TestWithParam<ShapeCase> {};

// Some genes of every shape reach the next generation unchanged; had none
// been inherited, the comparison would prove nothing.
TEST_P(InheritedTablesOverPasses, AgreeWithEvaluatingEveryGene) {
  EXPECT_GE(CompareInheritedTables(GetParam().shape, false), 500);
}

TEST_P(InheritedTablesOverPasses, AgreeFromAPopulationOfOneIndividual) {
  EXPECT_GE(CompareInheritedTables(GetParam().shape, true), 500);
}

// Made when the suites are instantiated, after every table they read is.
auto ShapeCases() {
  return testing::Values(ShapeCase{"classic", Shape{}}, ShapeCase{"threeGenes", ThreeGenes()},
                         ShapeCase{"multiplexer6", Multiplexer()});
}
std::string ShapeName(const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(Shapes, TranslationPathsOverPasses, ShapeCases(), ShapeName);
INSTANTIATE_TEST_SUITE_P(Shapes, InheritedTablesOverPasses, ShapeCases(), ShapeName);

}  // namespace
}  // namespace gep
