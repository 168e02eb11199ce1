#include "fitness/scoring.hpp"

#include "base/kernel_choice.hpp"
#include "fitness/scoring_sweep.hpp"

namespace gep {

void ScorePortably(std::span<const char> marks, std::span<const TruthTable> responses, TruthTable expected,
                   Scores& scores, int hitThreshold) {
  Score(marks, responses, expected, scores, hitThreshold, [](std::uint64_t x) { return CountOnes(x); });
}

void ScoreGeneration(std::span<const char> marks, std::span<const TruthTable> responses, TruthTable expected,
                     Scores& scores, int hitThreshold, const Kernels& kernels) {
  const std::size_t population = marks.size();
  scores.validResponses.resize(population);
  scores.fitness.resize(population);
  if (kernels.hitCount == KernelPath::kPopcnt) return ScoreWithPopcnt(marks, responses, expected, scores, hitThreshold);
  ScorePortably(marks, responses, expected, scores, hitThreshold);
}

void ScoreHits(std::span<const char> marks, std::span<const TruthTable> responses, std::span<const int> hits,
               Scores& scores, int hitThreshold) {
  scores.validResponses.resize(marks.size());
  scores.fitness.resize(marks.size());
  ScoreWith(marks, responses, scores, hitThreshold, [&](std::size_t i, TruthTable) { return hits[i]; });
}

}  // namespace gep
