#include <benchmark/benchmark.h>

#include <sstream>

#include "genome/initial_population.hpp"
#include "random/random_source.hpp"

namespace gep {
namespace {

void BM_Next(benchmark::State& state) {
  std::uint32_t generator = 1;
  RandomSource random(generator);
  for (auto _ : state) benchmark::DoNotOptimize(random.Next());
}
BENCHMARK(BM_Next);

// Root and head draws: 31 of every 100 residues are accepted.
void BM_UniformHead(benchmark::State& state) {
  std::uint32_t generator = 1;
  RandomSource random(generator);
  int previous = 0;
  for (auto _ : state) benchmark::DoNotOptimize(previous = random.Uniform(1, 31, previous));
}
BENCHMARK(BM_UniformHead);

// Tail draws: 7 of every 100 residues are accepted, about 14 raw values a draw.
void BM_UniformTail(benchmark::State& state) {
  std::uint32_t generator = 1;
  RandomSource random(generator);
  int previous = 0;
  for (auto _ : state) benchmark::DoNotOptimize(previous = random.Uniform(25, 31, previous));
}
BENCHMARK(BM_UniformTail);

void BM_MakeInitialPopulation(benchmark::State& state) {
  std::uint32_t generator = 1;
  RandomSource random(generator);
  PopulationCodes codes{};
  PopulationSymbols symbols{};
  std::ostringstream console;
  for (auto _ : state) {
    MakeInitialPopulation("results.txt", OpenDiscardingSink, console, random, codes, symbols);
    benchmark::DoNotOptimize(codes.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MakeInitialPopulation);

}  // namespace
}  // namespace gep
