#include "reproduction/selection.hpp"

#include <algorithm>
#include <cstring>

#include "genome/alphabet.hpp"

namespace gep {

GenerationTotals ComputeGenerationTotals(const FitnessTable& fitness) {
  GenerationTotals totals;
  double total = 0.0;
  for (const double f : fitness) total += f;
  totals.meanFitness = total * 0.01;
  if (totals.meanFitness == 0.0) return totals;
  for (int i = 0; i < kPopulationSize; ++i) totals.relativeFitness[i] = fitness[i] / totals.meanFitness;
  for (const double r : totals.relativeFitness) totals.relativeFitnessSum += r;
  return totals;
}

void RecordGenerationBest(int generation, int bestFitness, int bestIndex,
                          const PopulationSymbols& symbols, RunHistory& history) {
  history.generationBestFitness[generation] = bestFitness;
  std::copy_n(symbols.begin() + bestIndex * kGeneLength, kGeneLength,
              history.generationBestText.begin() + generation * kGeneLength);
}

void RestoreElite(int generation, const RunHistory& history, PopulationSymbols& symbols,
                  PopulationCodes& codes) {
  const auto* best = history.generationBestText.data() + (generation - 1) * kGeneLength;
  std::copy_n(best, kGeneLength, symbols.begin());
  SymbolsToCodes(std::span(symbols.data(), kGeneLength), std::span(codes.data(), kGeneLength));
}

RouletteSlots BuildRouletteSlots(const FitnessTable& fitness, const GenerationTotals& totals) {
  const double d = totals.relativeFitnessSum * totals.meanFitness;
  RouletteSlots slots{};
  slots[0] = static_cast<std::int32_t>(fitness[0] * kRouletteScale / d);
  for (int i = 1; i < kPopulationSize; ++i)
    slots[i] = static_cast<std::int32_t>(slots[i - 1] + fitness[i] * kRouletteScale / d);
  return slots;
}

void RouletteSelect(SharedRandomSource& random, const FitnessTable& fitness,
                    const GenerationTotals& totals, PopulationCodes& codes) {
  const RouletteSlots slots = BuildRouletteSlots(fitness, totals);
  const int last = slots[kPopulationSize - 1];
  // The parent of every value of the wheel, the smallest individual whose
  // cumulative value reaches it, at once: one pass over the slots instead of a
  // search per draw.
  std::array<std::uint8_t, static_cast<std::size_t>(kRouletteScale) + 1> parentOfValue;
  for (int i = 0, value = 1; i < kPopulationSize; ++i)
    for (; value <= slots[i]; ++value) parentOfValue[static_cast<std::size_t>(value)] = static_cast<std::uint8_t>(i);
  std::array<int, kPopulationSize> draws;
  random.UniformSequence(1, last, draws);
  std::array<std::int32_t, kPopulationSize> selectedParents;
  for (int k = 0; k < kPopulationSize; ++k)
    selectedParents[k] = parentOfValue[static_cast<std::size_t>(draws[k])];
  const PopulationCodes old = codes;
  for (int k = 0; k < kPopulationSize; ++k)
    std::memcpy(codes.data() + k * kGeneLength, old.data() + selectedParents[k] * kGeneLength,
                kGeneLength * sizeof(std::int32_t));
}

}  // namespace gep
