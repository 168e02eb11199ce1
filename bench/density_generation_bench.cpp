// One generation of the classic experiment scored on the density task: 100
// rules, each on the generation's 128 fresh rows of 149 cells for up to 298
// steps, then reproduction as in the classic pass. A run is 100 of them:
//   gep-bench --benchmark_filter=DensityGeneration
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "driver/program.hpp"

namespace gep {
namespace {

void BM_DensityGeneration(benchmark::State& state) {
  Shape shape;
  shape.fitness = FitnessKind::kDensity;
  shape.hitThreshold = 0;  // density fitness's own
  std::istringstream in;
  const auto console = OpenDiscardingSink("");
  auto e = std::make_unique<Experiment>(shape);
  e->console = {&in, console.get(), console.get()};
  e->openResultsFile = OpenDiscardingSink;
  e->Random().Seed(1);
  e->seed = 1;
  e->solutionReported = true;  // no prompt in the middle of the measurement
  // Generation after generation of successive runs, so that the rules evolve
  // as a run's do: the early ones settle fast, the later ones run longer.
  int generation = shape.generations;
  e->run = -1;
  for (auto _ : state) {
    if (generation == shape.generations) {
      ++e->run;  // each run on rows of its own
      MakeInitialPopulation(*e);
      e->history = NewRunHistory(shape);
      generation = 0;
    }
    switch (RunGenerationPass(*e, generation)) {
      case PassOutcome::Reproduced: ++generation; break;
      case PassOutcome::Extinct: generation = shape.generations; break;
      default: break;
    }
  }
  // Rows classified, counting every rule of the population, repeated or not.
  state.SetItemsProcessed(state.iterations() * shape.population * shape.rows);
}
BENCHMARK(BM_DensityGeneration)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gep
