#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "driver/program.hpp"
#include "genome/initial_population.hpp"
#include "random/residue_stream.hpp"
#include "random/sample_distinct.hpp"
#include "random/shared_random_source.hpp"
#include "reproduction/is_transposition.hpp"
#include "reproduction/point_mutation.hpp"
#include "reproduction/root_transposition.hpp"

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

// The new codes of a classic point mutation: 200 draws, a third of them in
// heads (1..31) and the rest in tails (25..31), in no order, each excluding a
// code of its range.
void BM_PointMutationCodes(benchmark::State& state) {
  struct Draw {
    int lo, hi, excluded;
  };
  std::mt19937 shuffle(5);
  std::vector<Draw> draws(200);
  for (Draw& d : draws) {
    d.lo = std::uniform_int_distribution<int>(0, 2)(shuffle) == 0 ? 1 : 25;
    d.hi = 31;
    d.excluded = std::uniform_int_distribution<int>(d.lo, d.hi)(shuffle);
  }
  std::uint32_t generator = 1;
  SharedRandomSource random(generator);
  for (auto _ : state) {
    ResidueStream stream(random);
    int sum = 0;
    for (const Draw& d : draws) sum += stream.DrawOtherThan(d.lo, d.hi, d.excluded);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PointMutationCodes);

// The codes of a classic population drawn at random.
std::vector<Code> RandomClassicCodes(SharedRandomSource& random, const Shape& shape) {
  std::vector<Code> codes(static_cast<std::size_t>(shape.population * ChromosomeLength(shape)));
  std::vector<char> symbols(codes.size());
  DrawRandomPopulation(random, codes, symbols, shape);
  return codes;
}

// A classic point mutation as a generation makes it, positions and codes, on
// a population drawn at random.
void BM_ClassicPointMutation(benchmark::State& state) {
  const Shape shape;
  std::uint32_t generator = 1;
  SharedRandomSource random(generator);
  std::vector<Code> codes = RandomClassicCodes(random, shape);
  for (auto _ : state) {
    PointMutation<kClassicLengths>(random, codes, shape);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClassicPointMutation);

// The two transpositions of a classic generation, ten individuals each, on a
// population drawn at random: mostly the setup of their samples and draws.
void BM_ClassicTranspositions(benchmark::State& state) {
  const Shape shape;
  std::uint32_t generator = 1;
  SharedRandomSource random(generator);
  std::vector<Code> codes = RandomClassicCodes(random, shape);
  for (auto _ : state) {
    IsTransposition<kClassicLengths>(random, codes, shape);
    RootTransposition<kClassicLengths>(random, codes, shape);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClassicTranspositions);

// The samples of a classic generation: 50 individuals for recombination and
// 10 for each transposition, out of 100.
void BM_SampleDistinct(benchmark::State& state) {
  std::uint32_t generator = 1;
  SharedRandomSource random(generator);
  ChosenIndividuals chosen;
  const auto sample = std::span(chosen).first(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    SampleDistinctIndividuals<kPopulationSize>(random, sample, kPopulationSize);
    benchmark::DoNotOptimize(chosen.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SampleDistinct)->Arg(50)->Arg(30)->Arg(20)->Arg(10);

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
