// Fitness from hits: 0 hits score 0, up to the hit threshold (96 in the
// classic) score 1, above it the hit count itself; the best individual is the
// last of the fittest.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "base/kernel_choice.hpp"
#include "expression/evaluate.hpp"
#include "gep.hpp"

namespace gep {

// No hits score 0, up to the threshold 1, above it the hit count; with a
// threshold of 0 the fitness is the hit count. By masks: scoring meets every
// case in one population, and the compiler turns a choice into a branch.
// The hits are capped at 1, or, above the threshold, at all ones (the sign of
// threshold - hits): a minimum the compiler makes one select.
constexpr int FitnessFromHits(int hits, int threshold) {
  const auto cap = static_cast<unsigned>(((threshold - hits) >> 31) | 1);
  return static_cast<int>(std::min(static_cast<unsigned>(hits), cap));
}

// One entry per individual, sized by ScoreGeneration.
struct Scores {
  std::vector<TruthTable> validResponses;  // ValidResponses: the responses of "T" rows, zero elsewhere
  std::vector<double> fitness;
  int bestFitness = 0;
  int bestIndex = 0;
};

// marks and responses have one entry per individual.
// `kernels` names the hit count's implementation; tests that compare the
// paths hand in others than the process's.
void ScoreGeneration(std::span<const char> marks, std::span<const TruthTable> responses, TruthTable expected,
                     Scores& scores, int hitThreshold, const Kernels& kernels = ChosenKernels());

// The same from hits counted elsewhere (the rows of the density task), one
// per individual; those of invalid individuals are not read.
void ScoreHits(std::span<const char> marks, std::span<const TruthTable> responses, std::span<const int> hits,
               Scores& scores, int hitThreshold);

}  // namespace gep
