// Generation totals, the run's record of best individuals, roulette-wheel
// selection and the elite copy.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/rules.hpp"
#include "genome/fixed_lengths.hpp"
#include "gep.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

struct GenerationTotals {
  // MeanFitness: the total fitness over the population. The classic writes
  // 0.01 x the total; 1.0 / 100 is that same double.
  double meanFitness = 0.0;
  std::vector<double> relativeFitness;  // one per individual
  double relativeFitnessSum = 0.0;
};

// The relative values are left alone when MeanFitness is 0: they would come
// from a division by zero and nothing reads them then.
GenerationTotals ComputeGenerationTotals(std::span<const double> fitness);
// The same into `totals`, whose tables keep their storage from one generation to the next.
void ComputeGenerationTotals(std::span<const double> fitness, GenerationTotals& totals);

// The best fitness and chromosome of every generation of the run so far.
struct RunHistory {
  std::vector<double> generationBestFitness;
  std::vector<char> generationBestText;  // one chromosome per generation
};

// Empty: every generation's best fitness 0.
RunHistory NewRunHistory(const Shape& shape);

void RecordGenerationBest(int generation, int bestFitness, int bestIndex, std::span<const char> symbols,
                          RunHistory& history, int chromosomeLength);

// Individual 0 becomes the best chromosome of the previous generation, its
// codes the first-occurrence codes of its characters.
void RestoreElite(int generation, const RunHistory& history, std::span<char> symbols, std::span<Code> codes,
                  const Shape& shape);

// Cumulative integer wheel of `scale` values (RouletteScale of the population):
// individual i owns the values above entry i-1 up to entry i.
std::vector<std::int32_t> BuildRouletteSlots(std::span<const double> fitness, const GenerationTotals& totals,
                                             double scale);

// Fills `next` with as many chromosomes as `current` holds, each a copy of a
// parent drawn on the wheel, and `parents` with the index of each one's
// parent; `fitness` has one entry per individual of the shape.
template <FixedLengths kFixed>
void RouletteSelect(SharedRandomSource& random, std::span<const double> fitness, const GenerationTotals& totals,
                    std::span<const Code> current, std::span<Code> next, std::span<std::int32_t> parents,
                    const Shape& shape);

// The same in place: the population is replaced by its parents.
template <FixedLengths kFixed>
void RouletteSelect(SharedRandomSource& random, std::span<const double> fitness, const GenerationTotals& totals,
                    std::span<Code> codes, const Shape& shape);

}  // namespace gep
