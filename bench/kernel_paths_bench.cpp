// Each processor-specific kernel against its portable path, side by side in
// one run: argument fast:0 is the portable path, fast:1 the detected features
// without AVX-512, fast:2 all of them (the kernels with an AVX-512 path).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>

#include "base/rules.hpp"
#include "fitness/scoring.hpp"
#include "genome/alphabet.hpp"
#include "random/residue_stream.hpp"
#include "random/skip_ahead.hpp"
#include "random/uniform_sequence.hpp"
#include "support/classic_sizes.hpp"

namespace gep {
namespace {

Kernels PathOf(const benchmark::State& state) {
  if (state.range(0) == 0) return Kernels{};
  CpuFeatures use = DetectCpuFeatures();
  if (state.range(0) == 1) use.avx512 = false;
  return KernelsFor(use);
}

// A whole population, as after every reproduction.
void BM_CodesToSymbolsPath(benchmark::State& state) {
  const Kernels use = PathOf(state);
  std::mt19937 random(1);
  PopulationCodes codes;
  for (Code& c : codes) c = static_cast<Code>(std::uniform_int_distribution<int>(1, kSymbolCount)(random));
  PopulationSymbols symbols{};
  for (auto _ : state) {
    CodesToSymbols(codes, symbols, FunctionTerminalSet, use);
    benchmark::DoNotOptimize(symbols.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CodesToSymbolsPath)->ArgName("fast")->Arg(0)->Arg(1);

// The hit counts and fitness of a generation.
void BM_ScoreGenerationPath(benchmark::State& state) {
  const Kernels use = PathOf(state);
  std::mt19937_64 random(3);
  ValidityMarks marks;
  marks.fill(kValidMark);
  ResponseTables responses;
  for (TruthTable& t : responses) t = {random(), random()};
  const TruthTable expected{random(), random()};
  Scores scores;
  for (auto _ : state) {
    ScoreGeneration(marks, responses, expected, scores, kHitThreshold, use);
    benchmark::DoNotOptimize(scores.bestIndex);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScoreGenerationPath)->ArgName("fast")->Arg(0)->Arg(1);

// A tail draw, Uniform(25, 31): 7 of every 100 residues are accepted.
void BM_SkipToAcceptedPath(benchmark::State& state) {
  const Kernels use = PathOf(state);
  std::uint32_t s = 1;
  for (auto _ : state) benchmark::DoNotOptimize(s = SkipToAccepted(s, 100, 25, 6, use));
}
BENCHMARK(BM_SkipToAcceptedPath)->ArgName("fast")->Arg(0)->Arg(1);

// The 200 new codes of point mutation, half in heads and half in tails.
void BM_ResidueStreamPath(benchmark::State& state) {
  const Kernels use = PathOf(state);
  std::uint32_t generator = 1;
  SharedRandomSource random(generator);
  int code = 25;
  for (auto _ : state) {
    ResidueStream stream(random, use);
    for (int k = 0; k < kMutationCount; ++k)
      code = stream.DrawOtherThan(k % 2 == 0 ? 1 : kFunctionCount + 1, kSymbolCount, code);
    benchmark::DoNotOptimize(code);
  }
}
BENCHMARK(BM_ResidueStreamPath)->ArgName("fast")->Arg(0)->Arg(1)->Arg(2);

// The tails of a new population, 1,600 draws of Uniform(25, 31) in a row.
void BM_AcceptedSequencePath(benchmark::State& state) {
  const Kernels use = PathOf(state);
  std::uint32_t s = 1;
  std::array<int, 1600> out;
  for (auto _ : state) {
    s = DrawAcceptedSequence(s, 100, 25, 6, out, use);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AcceptedSequencePath)->ArgName("fast")->Arg(0)->Arg(1)->Arg(2);

}  // namespace
}  // namespace gep
