#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "base/rules.hpp"
#include "driver/program.hpp"

namespace gep {
namespace {

std::unique_ptr<Experiment> QuietExperiment(std::istream& in, std::ostream& out, const Shape& shape = Shape{}) {
  auto e = std::make_unique<Experiment>(shape);
  e->console = {&in, &out, &out};
  e->openResultsFile = OpenDiscardingSink;
  return e;
}

// One pass of the generation loop, from the console line to the new codes,
// over the generations of successive runs.
void MeasureGenerationPass(benchmark::State& state, const Shape& shape) {
  std::istringstream in;
  const auto console = OpenDiscardingSink("");
  std::ostream& out = *console;
  auto e = QuietExperiment(in, out, shape);
  e->Random().Seed(1);
  e->solutionReported = true;  // no prompt in the middle of the measurement
  const int generations = shape.generations;
  int generation = generations;
  for (auto _ : state) {
    if (generation == generations) {
      MakeInitialPopulation(*e);
      e->history = NewRunHistory(shape);
      generation = 0;
    }
    switch (RunGenerationPass(*e, generation)) {
      case PassOutcome::Reproduced: ++generation; break;
      case PassOutcome::Extinct: generation = generations; break;
      default: break;
    }
  }
}

void BM_GenerationPass(benchmark::State& state) { MeasureGenerationPass(state, Shape{}); }
BENCHMARK(BM_GenerationPass);

// The same pass of a variant: arguments population and head, every other
// number classic. A variant should cost in proportion to its work: twice the
// individuals about twice the time, a head of 21 about 64/46 of a head of 15.
void BM_VariantGenerationPass(benchmark::State& state) {
  Shape shape;
  shape.population = static_cast<int>(state.range(0));
  shape.head = static_cast<int>(state.range(1));
  MeasureGenerationPass(state, shape);
}
BENCHMARK(BM_VariantGenerationPass)->Args({100, 15})->Args({200, 15})->Args({100, 21});

// Chromosomes of several genes: arguments genes, head and whether the
// operators of genes run (10 gene transpositions, 20 individuals in two-point
// and 20 in gene recombination), every other number classic, linking OR.
// Three genes of head 5 are 48 positions against the classic 46; their pass
// is to cost at most 1.5 times the classic one.
void BM_GenesGenerationPass(benchmark::State& state) {
  Shape shape;
  shape.genes = static_cast<int>(state.range(0));
  shape.head = static_cast<int>(state.range(1));
  if (shape.genes > 1) shape.linking = 'O';
  if (state.range(2) != 0) {
    shape.geneTranspositions = 10;
    shape.twoPointRecombinations = 20;
    shape.geneRecombinations = 20;
  }
  state.SetLabel("genes=" + std::to_string(shape.genes) + " head=" + std::to_string(shape.head) +
                 (state.range(2) != 0 ? " with the operators of genes" : ""));
  MeasureGenerationPass(state, shape);
}
BENCHMARK(BM_GenesGenerationPass)->Args({1, 15, 0})->Args({3, 5, 0})->Args({3, 5, 1})->Args({2, 7, 1});

// The pass on another target, each with its default terminals: the same
// kernels run, only the expected column and the terminal entries differ, so
// a pass should cost what the classic one does for expressions of the same
// size. 0: the classic target given as its hex (the classic shape itself);
// 1: multiplexer6; 2: parity6; 3: majority; 4: the classic target with all
// seven cells as terminals; 5: parity6 with coverage=none.
void BM_TargetGenerationPass(benchmark::State& state) {
  Shape shape;
  const int which = static_cast<int>(state.range(0));
  constexpr std::string_view kNames[] = {"classic", "multiplexer6", "parity6", "majority", "classic", "parity6"};
  shape.target = FindNamedRule(kNames[which])->rule;
  if (which != 0 && which != 4) SetTerminalEntries(shape, DefaultTerminals(shape.target));
  if (which == 4) SetTerminalEntries(shape, "cbau123");
  shape.coverAll = which != 5;
  state.SetLabel(std::string(kNames[which]) + " terminals=" + std::string(shape.Terminals()) +
                 (shape.coverAll ? "" : " coverage=none"));
  MeasureGenerationPass(state, shape);
}
BENCHMARK(BM_TargetGenerationPass)->DenseRange(0, 5);

// The whole program for one seed: 100 runs, the console going nowhere.
void BM_WholeExperiment(benchmark::State& state) {
  std::uint32_t seed = 1;
  const auto console = OpenDiscardingSink("");
  for (auto _ : state) {
    std::istringstream in("results.txt y\n");
    auto e = QuietExperiment(in, *console);
    benchmark::DoNotOptimize(RunProgram(*e, seed++));
  }
}
BENCHMARK(BM_WholeExperiment)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace gep
