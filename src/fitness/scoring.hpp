// Fitness from hits: 0 hits score 0, up to the hit threshold (96 in the
// classic) score 1, above it the hit count itself; the best individual is the
// last of the fittest.
#pragma once

#include <span>
#include <vector>

#include "base/cpu_features.hpp"
#include "expression/evaluate.hpp"
#include "gep.hpp"

namespace gep {

// With a threshold of 0 the fitness is the hit count.
constexpr int FitnessFromHits(int hits, int threshold = kHitThreshold) {
  return hits == 0 ? 0 : hits <= threshold ? 1 : hits;
}

// One entry per individual, sized by ScoreGeneration.
struct Scores {
  std::vector<TruthTable> validResponses;  // ValidResponses: the responses of "T" rows, zero elsewhere
  std::vector<double> fitness;
  int bestFitness = 0;
  int bestIndex = 0;
};

// marks and responses have one entry per individual.
void ScoreGeneration(std::span<const char> marks, std::span<const TruthTable> responses, TruthTable expected,
                     Scores& scores, int hitThreshold = kHitThreshold);
// The same with the given features, for tests that compare the paths.
void ScoreGeneration(std::span<const char> marks, std::span<const TruthTable> responses, TruthTable expected,
                     Scores& scores, const CpuFeatures& use, int hitThreshold = kHitThreshold);

}  // namespace gep
