#include "fitness/scoring.hpp"

#include <array>

namespace gep {
namespace {

using HitCounts = std::array<int, kMaxPopulationSize>;

// ValidResponses and the hit counts; "E" rows score no hits.
template <class Count>
[[gnu::always_inline]] inline void CountHits(std::span<const char> marks, std::span<const TruthTable> responses,
                                             TruthTable expected, Scores& scores, HitCounts& hits, Count count) {
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const bool valid = marks[i] == kValidMark;
    scores.validResponses[i] = valid ? responses[i] : TruthTable{};
    const TruthTable matches = ~(scores.validResponses[i] ^ expected);
    hits[i] = valid ? count(matches.low) + count(matches.high) : 0;
  }
}

void CountHitsPortably(std::span<const char> marks, std::span<const TruthTable> responses, TruthTable expected,
                       Scores& scores, HitCounts& hits) {
  CountHits(marks, responses, expected, scores, hits, [](std::uint64_t x) { return CountOnes(x); });
}

#if defined(__x86_64__)
// With the processor's population count instruction, where it has one.
__attribute__((target("popcnt"))) void CountHitsWithInstruction(std::span<const char> marks,
                                                                 std::span<const TruthTable> responses,
                                                                 TruthTable expected, Scores& scores,
                                                                 HitCounts& hits) {
  CountHits(marks, responses, expected, scores, hits, [](std::uint64_t x) { return __builtin_popcountll(x); });
}
#endif

}  // namespace

void ScoreGeneration(std::span<const char> marks, std::span<const TruthTable> responses, TruthTable expected,
                     Scores& scores, int hitThreshold) {
  ScoreGeneration(marks, responses, expected, scores, UsedCpuFeatures(), hitThreshold);
}

void ScoreGeneration(std::span<const char> marks, std::span<const TruthTable> responses, TruthTable expected,
                     Scores& scores, const CpuFeatures& use, int hitThreshold) {
  const std::size_t population = marks.size();
  scores.validResponses.resize(population);
  scores.fitness.resize(population);
  HitCounts hits;
#if defined(__x86_64__)
  if (use.popcnt)
    CountHitsWithInstruction(marks, responses, expected, scores, hits);
  else
#endif
    CountHitsPortably(marks, responses, expected, scores, hits);

  // The last of the fittest, by selects: many individuals tie with the best,
  // and a branch on each comparison would be mispredicted.
  int best = 0, bestIndex = 0;
  for (std::size_t i = 0; i < population; ++i) {
    const int fitness = FitnessFromHits(hits[i], hitThreshold);
    scores.fitness[i] = fitness;
    const bool atLeast = fitness >= best;
    best = atLeast ? fitness : best;
    bestIndex = atLeast ? static_cast<int>(i) : bestIndex;
  }
  scores.bestFitness = best;
  scores.bestIndex = bestIndex;
}

}  // namespace gep
