#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <vector>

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

// UniformSequence over the intervals and lengths a classic generation and a
// new population use: tails (7 of 100 residues accepted), heads (31 of 100),
// mutation positions (46 of 100 modulo 10000), roulette draws (1,000 of
// 10,000), crossover points, and a single draw.
void BM_UniformSequence(benchmark::State& state) {
  const int lo = static_cast<int>(state.range(0)), hi = static_cast<int>(state.range(1));
  std::vector<int> out(static_cast<std::size_t>(state.range(2)));
  std::uint32_t generator = 1;
  SharedRandomSource random(generator);
  for (auto _ : state) {
    random.UniformSequence(lo, hi, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(2));
}
BENCHMARK(BM_UniformSequence)
    ->ArgNames({"lo", "hi", "n"})
    ->Args({25, 31, 1600})
    ->Args({1, 31, 1400})
    ->Args({1, 4600, 200})
    ->Args({1, 1000, 100})
    ->Args({1, 45, 25})
    ->Args({1, 31, 1});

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
