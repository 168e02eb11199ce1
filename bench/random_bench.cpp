#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "driver/program.hpp"
#include "random/shared_random_source.hpp"

namespace gep {
namespace {

void BM_Next(benchmark::State& state) {
  std::uint32_t generator = 1;
  SharedRandomSource random(generator);
  for (auto _ : state) benchmark::DoNotOptimize(random.Next());
}
BENCHMARK(BM_Next);

// Root and head draws: 31 of every 100 residues are accepted.
void BM_UniformHead(benchmark::State& state) {
  std::uint32_t generator = 1;
  SharedRandomSource random(generator);
  int previous = 0;
  for (auto _ : state) benchmark::DoNotOptimize(previous = random.Uniform(1, 31, previous));
}
BENCHMARK(BM_UniformHead);

// Tail draws: 7 of every 100 residues are accepted, about 14 raw values a draw.
void BM_UniformTail(benchmark::State& state) {
  std::uint32_t generator = 1;
  SharedRandomSource random(generator);
  int previous = 0;
  for (auto _ : state) benchmark::DoNotOptimize(previous = random.Uniform(25, 31, previous));
}
BENCHMARK(BM_UniformTail);

// The reopen of a discarding sink and the draws.
void BM_MakeInitialPopulation(benchmark::State& state) {
  auto e = std::make_unique<Experiment>(Shape{});
  std::istringstream in;
  std::ostringstream console;
  e->console = {&in, &console, &console};
  e->openResultsFile = OpenDiscardingSink;
  e->fileName = "results.txt";
  e->Random().Seed(1);
  for (auto _ : state) {
    MakeInitialPopulation(*e);
    benchmark::DoNotOptimize(e->populationCodes.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MakeInitialPopulation);

}  // namespace
}  // namespace gep
