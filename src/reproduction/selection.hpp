// Generation totals, the run's record of best individuals, roulette-wheel
// selection and the elite copy.
#pragma once

#include <array>
#include <cstdint>

#include "gep.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

inline constexpr double kRouletteScale = 1000.0;

struct GenerationTotals {
  double meanFitness = 0.0;  // MeanFitness: 0.01 x the total fitness
  FitnessTable relativeFitness{};
  double relativeFitnessSum = 0.0;
};

// The relative values are left alone when MeanFitness is 0: they would come
// from a division by zero and nothing reads them then.
GenerationTotals ComputeGenerationTotals(const FitnessTable& fitness);

struct RunHistory {
  std::array<double, kGenerations> generationBestFitness{};          // GenerationBestFitness
  std::array<char, kGenerations * kGeneLength> generationBestText{};  // GenerationBestText
};

void RecordGenerationBest(int generation, int bestFitness, int bestIndex,
                          const PopulationSymbols& symbols, RunHistory& history);

// Individual 0 becomes the best chromosome of the previous generation, its
// codes the first-occurrence codes of its characters.
void RestoreElite(int generation, const RunHistory& history, PopulationSymbols& symbols,
                  PopulationCodes& codes);

using RouletteSlots = std::array<std::int32_t, kPopulationSize>;

// Cumulative integer wheel: individual i owns the values above entry i-1 up to entry i.
RouletteSlots BuildRouletteSlots(const FitnessTable& fitness, const GenerationTotals& totals);

// Replaces the population by 100 parents drawn on the wheel.
void RouletteSelect(SharedRandomSource& random, const FitnessTable& fitness,
                    const GenerationTotals& totals, PopulationCodes& codes);

}  // namespace gep
