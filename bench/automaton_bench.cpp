// Cell updates per second of the density task's automaton: the bit-parallel
// pass (128 rows a word, the rule's expression on whole words) against the
// straightforward simulator that looks each cell up in the rule's 128
// outputs. Both run the same rule on rings of 149 cells, so the items per
// second of one run read off the ratio:
//   gep-bench --benchmark_filter=Automaton
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "expression/word_program.hpp"
#include "fitness/density_rows.hpp"
#include "fitness/ring_automaton.hpp"
#include "fitness/table_automaton.hpp"
#include "support/rule_programs.hpp"

namespace gep {
namespace {

constexpr int kCells = 149;
using test_support::StepResult;
constexpr WordArgument kC = test_support::kCellC, kA = test_support::kCellA, kU = test_support::kCellU,
                       kOne = test_support::kCellOne, kThree = test_support::kCellThree;
constexpr WordArgument Result(int step) { return StepResult(step); }
WordProgram Gkl() { return test_support::GklProgram(); }

// The classic target as its definition reads:
// IF u THEN (c OR (a AND (1 AND 3))) ELSE (3 AND (c OR (a OR 1)))
WordProgram Classic() {
  WordProgram p;
  p.steps = {{'A', {kOne, kThree}},  {'A', {kA, Result(0)}},     {'O', {kC, Result(1)}},           {'O', {kA, kOne}},
             {'O', {kC, Result(3)}}, {'A', {kThree, Result(4)}}, {'I', {kU, Result(2), Result(5)}}};
  p.root = Result(6);
  return p;
}

// A winner-sized expression: a chromosome of head 21 whose tree uses 16 functions.
WordProgram LongExpression() {
  Expression e;
  TranslateChromosome(std::string("OAuMIcXa1ADbRN3uc2OA1") + std::string(43, 'u'), 21, e);
  return ProgramOfExpression(e);
}

WordProgram ProgramOf(int which) { return which == 0 ? Gkl() : which == 1 ? Classic() : LongExpression(); }
const char* NameOf(int which) { return which == 0 ? "GKL" : which == 1 ? "classic" : "16 functions"; }

void BM_AutomatonBitParallel(benchmark::State& state) {
  const WordProgram program = ProgramOf(static_cast<int>(state.range(0)));
  std::vector<TruthTable> ring(kCells + 6), next(kCells + 6);
  DrawRowWords(1, 0, 128, Density::kBinomial, std::span(ring).subspan(3, kCells));
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) ring[static_cast<std::size_t>(k)] = ring[static_cast<std::size_t>(kCells + k)];
    for (int k = 0; k < 3; ++k) ring[static_cast<std::size_t>(kCells + 3 + k)] = ring[static_cast<std::size_t>(3 + k)];
    StepWords(program, ring, std::span(next).subspan(3, kCells));
    ring.swap(next);
    benchmark::DoNotOptimize(ring.data());
  }
  state.SetLabel(NameOf(static_cast<int>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * kCells * 128);
}
BENCHMARK(BM_AutomatonBitParallel)->DenseRange(0, 2);

void BM_AutomatonOneCellAtATime(benchmark::State& state) {
  const Rule rule = RuleOfProgram(ProgramOf(static_cast<int>(state.range(0))));
  Row row = DensityRow(1, 0, kCells, Density::kBinomial);
  for (auto _ : state) {
    row = StepRow(rule, row);
    benchmark::DoNotOptimize(row.data());
  }
  state.SetLabel(NameOf(static_cast<int>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_AutomatonOneCellAtATime)->DenseRange(0, 2);

// The whole task for 128 binomial rows, as `gep-lab automaton` runs it:
// steps end once every row has settled or cycles.
void BM_AutomatonClassifyBlock(benchmark::State& state) {
  const WordProgram program = ProgramOf(static_cast<int>(state.range(0)));
  const Rule rule = RuleOfProgram(program);
  std::vector<TruthTable> cells(kCells);
  std::uint64_t first = 0;
  for (auto _ : state) {
    DrawRowWords(1, first, 128, Density::kBinomial, cells);
    first += 128;
    benchmark::DoNotOptimize(ClassifyBlock(program, rule, cells, ~TruthTable{}, 2 * kCells));
  }
  state.SetLabel(NameOf(static_cast<int>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * 128);
}
BENCHMARK(BM_AutomatonClassifyBlock)->DenseRange(0, 2);

}  // namespace
}  // namespace gep
