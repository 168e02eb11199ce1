// The sweep that scores a generation, shared by the implementations of the
// hit count: each compiles its own copy, with its own way of counting bits.
// Internal to src/fitness.
#pragma once

#include <cstdint>
#include <span>

#include "fitness/scoring.hpp"

namespace gep {

// The implementations; ScoreGeneration picks one by the kernel table.
void ScorePortably(std::span<const char> marks, std::span<const TruthTable> responses, TruthTable expected,
                   Scores& scores, int hitThreshold);
// With the processor's population count instruction.
void ScoreWithPopcnt(std::span<const char> marks, std::span<const TruthTable> responses, TruthTable expected,
                     Scores& scores, int hitThreshold);

namespace {

// ValidResponses, the fitness of every individual from its hits ("E" rows
// score none) and the last of the fittest, in one sweep; hitsOf(i, response)
// gives a valid individual's hits. The best is kept by selects: many
// individuals tie with it, and a branch on each comparison would be
// mispredicted.
template <class Hits>
[[gnu::always_inline]] inline void ScoreWith(std::span<const char> marks, std::span<const TruthTable> responses,
                                             Scores& scores, int hitThreshold, Hits hitsOf) {
  int best = 0, bestIndex = 0;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    // By masks, not choices, which the compiler would make branches: which
    // individuals are valid follows no pattern. The response is kept in
    // registers: read back from the table, it would wait on the store.
    const std::uint64_t valid = -static_cast<std::uint64_t>(marks[i] == kValidMark);
    const TruthTable response{responses[i].low & valid, responses[i].high & valid};
    scores.validResponses[i] = response;
    const int hits = hitsOf(i, response) & static_cast<int>(valid);
    const int fitness = FitnessFromHits(hits, hitThreshold);
    scores.fitness[i] = fitness;
    const bool atLeast = fitness >= best;
    best = atLeast ? fitness : best;
    bestIndex = atLeast ? static_cast<int>(i) : bestIndex;
  }
  scores.bestFitness = best;
  scores.bestIndex = bestIndex;
}

// Hits as the cases the response matches.
template <class Count>
[[gnu::always_inline]] inline void Score(std::span<const char> marks, std::span<const TruthTable> responses,
                                         TruthTable expected, Scores& scores, int hitThreshold, Count count) {
  ScoreWith(marks, responses, scores, hitThreshold, [&](std::size_t, TruthTable response) {
    const TruthTable matches = ~(response ^ expected);
    return count(matches.low) + count(matches.high);
  });
}

}  // namespace
}  // namespace gep
