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

// No hits score 0, up to the threshold 1, above it the hit count; with a
// threshold of 0 the fitness is the hit count. By masks: scoring meets every
// case in one population, and the compiler turns a choice into a branch.
constexpr int FitnessFromHits(int hits, int threshold = kHitThreshold) {
  const int above = -static_cast<int>(hits > threshold);
  return (hits & above) | (static_cast<int>(hits != 0) & ~above);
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
