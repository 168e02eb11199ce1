#include "fitness/scoring.hpp"

namespace gep {
namespace {

// ValidResponses and the hit counts; "E" rows score no hits.
template <class Count>
[[gnu::always_inline]] inline void CountHits(const ValidityMarks& marks, const ResponseTables& responses,
                                             TruthTable expected, Scores& scores,
                                             std::array<int, kPopulationSize>& hits, Count count) {
  for (int i = 0; i < kPopulationSize; ++i) {
    const bool valid = marks[i] == kValidMark;
    scores.validResponses[i] = valid ? responses[i] : TruthTable{};
    const TruthTable matches = ~(scores.validResponses[i] ^ expected);
    hits[i] = valid ? count(matches.low) + count(matches.high) : 0;
  }
}

void CountHitsPortably(const ValidityMarks& marks, const ResponseTables& responses, TruthTable expected,
                       Scores& scores, std::array<int, kPopulationSize>& hits) {
  CountHits(marks, responses, expected, scores, hits, [](std::uint64_t x) { return CountOnes(x); });
}

#if defined(__x86_64__)
// With the processor's population count instruction, where it has one.
__attribute__((target("popcnt"))) void CountHitsWithInstruction(const ValidityMarks& marks,
                                                                 const ResponseTables& responses,
                                                                 TruthTable expected, Scores& scores,
                                                                 std::array<int, kPopulationSize>& hits) {
  CountHits(marks, responses, expected, scores, hits,
            [](std::uint64_t x) { return __builtin_popcountll(x); });
}
#endif

}  // namespace

void ScoreGeneration(const ValidityMarks& marks, const ResponseTables& responses,
                     TruthTable expected, Scores& scores) {
  ScoreGeneration(marks, responses, expected, scores, UsedCpuFeatures());
}

void ScoreGeneration(const ValidityMarks& marks, const ResponseTables& responses,
                     TruthTable expected, Scores& scores, const CpuFeatures& use) {
  std::array<int, kPopulationSize> hits;
#if defined(__x86_64__)
  if (use.popcnt)
    CountHitsWithInstruction(marks, responses, expected, scores, hits);
  else
#endif
    CountHitsPortably(marks, responses, expected, scores, hits);

  scores.bestIndex = 0;
  scores.bestFitness = 0;
  for (int i = 0; i < kPopulationSize; ++i) {
    const int fitness = FitnessFromHits(hits[i]);
    scores.fitness[i] = fitness;
    if (fitness >= scores.bestFitness) {
      scores.bestFitness = fitness;
      scores.bestIndex = i;
    }
  }
}

}  // namespace gep
