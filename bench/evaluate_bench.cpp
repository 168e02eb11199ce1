// One generation's evaluation, bit-parallel against the literal per-case
// oracle on the same 100 valid expressions; run with --benchmark_filter=Evaluate
// to read off the ratio.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/rules.hpp"
#include "driver/program.hpp"
#include "expression/evaluate.hpp"
#include "expression/terminal_coverage.hpp"
#include "support/classic_sizes.hpp"
#include "support/literal_evaluator.hpp"

namespace gep {
namespace {

// Random head codes 1..31 and terminal tails, kept only when the expression
// holds all five terminals, so that every individual is evaluated.
PopulationSymbols ValidRandomPopulation() {
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int> head(1, kSymbolCount);
  std::uniform_int_distribution<int> tail(kFunctionCount + 1, kSymbolCount);
  PopulationSymbols symbols;
  for (int i = 0; i < kPopulationSize;) {
    std::array<char, kGeneLength> chromosome;
    for (int p = 0; p < kGeneLength; ++p)
      chromosome[static_cast<std::size_t>(p)] =
          FunctionTerminalSet[static_cast<std::size_t>((p < kHeadLength ? head(rng) : tail(rng)) - 1)];
    Expression expression;
    TranslateChromosome(chromosome, kHeadLength, expression);
    if (expression.terminalFlags != 0b1011101) continue;  // c, a, u, 1, 3
    std::copy(chromosome.begin(), chromosome.end(), symbols.begin() + i * kGeneLength);
    ++i;
  }
  return symbols;
}

const std::array<FitnessCase, kCaseCount> kCases = MakeFitnessCaseTable(kClassicRule);

void BM_EvaluatePopulation(benchmark::State& state) {
  const PopulationSymbols symbols = ValidRandomPopulation();
  PopulationExpressions levels;
  TranslateChromosomes<kClassicLengths>(symbols, kHeadLength, {levels, 1});
  if (CheckTerminalCoverage(MallocAllocator, {levels, 1}, kTerminalEntries, true).validCount != kPopulationSize) {
    state.SkipWithError("population not fully valid");
    return;
  }
  const CaseColumns columns = ColumnsOf(kCases);
  ValidityMarks marks;
  ResponseTables responses;
  for (auto _ : state) {
    Evaluation evaluation =
        EvaluatePopulation(MallocAllocator, {levels, 1}, columns, marks, responses, kDefaultLinking);
    benchmark::DoNotOptimize(evaluation.pRespostas.get());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_EvaluatePopulation)->Unit(benchmark::kMicrosecond);

void BM_EvaluatePopulationLiteral(benchmark::State& state) {
  const PopulationSymbols symbols = ValidRandomPopulation();
  literal::PopulationGrids grids;
  literal::TranslatePopulation(symbols, grids);
  if (literal::CheckCoverage(grids) != kPopulationSize) {
    state.SkipWithError("population not fully valid");
    return;
  }
  ValidityMarks marks;
  literal::PopulationResponses responses;
  for (auto _ : state) {
    literal::EvaluatePopulation(grids, kCases, marks, responses);
    benchmark::DoNotOptimize(responses.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_EvaluatePopulationLiteral)->Unit(benchmark::kMicrosecond);

// What the generation pass handed to the evaluation, as it did: most genes
// come from a parent, many of them unchanged.
struct RecordedGeneration {
  std::vector<Expression> expressions;
  std::vector<std::int32_t> parents;
  std::vector<Expression> parentExpressions;
  std::vector<TruthTable> parentTables;
};

// Every scored generation of three runs of the shape.
std::vector<RecordedGeneration> RecordGenerations(const Shape& shape) {
  std::istringstream in;
  const auto console = OpenDiscardingSink("");
  auto e = std::make_unique<Experiment>(shape);
  e->console = {&in, console.get(), console.get()};
  e->openResultsFile = OpenDiscardingSink;
  e->Random().Seed(1);
  e->solutionReported = true;
  std::vector<RecordedGeneration> recorded;
  e->hooks.generationScored = [&](const ScoredGeneration&) {
    recorded.push_back({e->expressions, e->parents, e->parentExpressions, e->parentGeneTables});
  };
  for (e->run = 0; e->run < 3; ++e->run) {
    MakeInitialPopulation(*e);
    e->history = NewRunHistory(shape);
    for (int generation = 0; generation < shape.generations;) {
      const PassOutcome outcome = RunGenerationPass(*e, generation);
      if (outcome == PassOutcome::Reproduced) ++generation;
      else if (outcome != PassOutcome::Restarted) break;
    }
  }
  return recorded;
}

// The evaluation of real generations, one after another, with the genes their
// parents pass on unchanged: arguments genes and head, linking OR for several.
void BM_EvaluateRecordedGenerations(benchmark::State& state) {
  Shape shape;
  shape.genes = static_cast<int>(state.range(0));
  shape.head = static_cast<int>(state.range(1));
  if (shape.genes > 1) shape.linking = 'O';
  const std::vector<RecordedGeneration> recorded = RecordGenerations(shape);
  if (recorded.empty()) {
    state.SkipWithError("no generation was scored");
    return;
  }
  const Experiment e(shape);
  std::vector<char> marks(static_cast<std::size_t>(shape.population));
  std::vector<TruthTable> responses(marks.size()), geneTables(recorded.front().expressions.size());
  // Each generation several times in a row: the pass evaluates what it has
  // just translated, in the cache, where all the generations would not fit.
  constexpr std::size_t kTimesEach = 16;
  std::size_t next = 0;
  for (auto _ : state) {
    const RecordedGeneration& g = recorded[next / kTimesEach];
    next = next + 1 == recorded.size() * kTimesEach ? 0 : next + 1;
    Evaluation evaluation =
        EvaluatePopulation(MallocAllocator, {g.expressions, shape.genes}, e.caseColumns, marks, responses,
                           shape.linking, geneTables, Inheritance{g.parents, g.parentExpressions, g.parentTables});
    benchmark::DoNotOptimize(evaluation.pRespostas.get());
    benchmark::ClobberMemory();
  }
  state.SetLabel("genes=" + std::to_string(shape.genes) + " head=" + std::to_string(shape.head) + ", " +
                 std::to_string(recorded.size()) + " generations");
}
BENCHMARK(BM_EvaluateRecordedGenerations)->Args({1, 15})->Args({3, 5})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gep
