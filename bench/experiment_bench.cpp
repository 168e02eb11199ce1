#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "driver/program.hpp"

namespace gep {
namespace {

std::unique_ptr<Experiment> QuietExperiment(std::istream& in, std::ostream& out) {
  auto e = std::make_unique<Experiment>();
  e->console = {&in, &out, &out};
  e->openResultsFile = OpenDiscardingSink;
  return e;
}

// One pass of the generation loop, from the console line to the new codes,
// over the generations of successive runs.
void BM_GenerationPass(benchmark::State& state) {
  std::istringstream in;
  const auto console = OpenDiscardingSink("");
  std::ostream& out = *console;
  auto e = QuietExperiment(in, out);
  e->Random().Seed(1);
  e->solutionReported = true;  // no prompt in the middle of the measurement
  int generation = kGenerations;
  for (auto _ : state) {
    if (generation == kGenerations) {
      MakeInitialPopulation(*e);
      e->history = RunHistory{};
      generation = 0;
    }
    switch (RunGenerationPass(*e, generation)) {
      case PassOutcome::Reproduced: ++generation; break;
      case PassOutcome::Extinct: generation = kGenerations; break;
      default: break;
    }
  }
}
BENCHMARK(BM_GenerationPass);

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
