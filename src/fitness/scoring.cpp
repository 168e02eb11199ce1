#include "fitness/scoring.hpp"

namespace gep {

void ScoreGeneration(const ValidityMarks& marks, const ResponseTables& responses,
                     TruthTable expected, Scores& scores) {
  scores.bestIndex = 0;
  scores.bestFitness = 0;
  for (int i = 0; i < kPopulationSize; ++i) {
    const bool valid = marks[i] == kValidMark;
    scores.validResponses[i] = valid ? responses[i] : TruthTable{};
    const int hits = valid ? CountOnes(~(scores.validResponses[i] ^ expected)) : 0;
    const int fitness = FitnessFromHits(hits);
    scores.fitness[i] = fitness;
    if (fitness >= scores.bestFitness) {
      scores.bestFitness = fitness;
      scores.bestIndex = i;
    }
  }
}

}  // namespace gep
