// One generation's evaluation, bit-parallel against the literal per-case
// oracle on the same 100 valid expressions; run with --benchmark_filter=Evaluate
// to read off the ratio.
#include <benchmark/benchmark.h>

#include <random>

#include "base/rules.hpp"
#include "expression/evaluate.hpp"
#include "expression/terminal_coverage.hpp"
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
      chromosome[static_cast<std::size_t>(p)] = FunctionTerminalSet[static_cast<std::size_t>((p < kHeadLength ? head(rng) : tail(rng)) - 1)];
    Expression expression;
    TranslateChromosome(chromosome, kHeadLength, expression);
    if (expression.terminalFlags != 0b1011101) continue;  // c, a, u, 1, 3
    std::copy(chromosome.begin(), chromosome.end(), symbols.begin() + i * kGeneLength);
    ++i;
  }
  return symbols;
}

const std::array<FitnessCase, kCaseCount> kCases = MakeFitnessCaseTable();

void BM_EvaluatePopulation(benchmark::State& state) {
  const PopulationSymbols symbols = ValidRandomPopulation();
  PopulationExpressions levels;
  TranslateChromosomes<kClassicLengths>(symbols, kHeadLength, levels);
  if (CheckTerminalCoverage(MallocAllocator, levels).validCount != kPopulationSize) {
    state.SkipWithError("population not fully valid");
    return;
  }
  const CaseColumns columns = ColumnsOf(kCases);
  ValidityMarks marks;
  ResponseTables responses;
  for (auto _ : state) {
    Evaluation evaluation = EvaluatePopulation(MallocAllocator, levels, columns, marks, responses);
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

}  // namespace
}  // namespace gep
