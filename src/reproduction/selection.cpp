#include "reproduction/selection.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "genome/alphabet.hpp"

namespace gep {

namespace {

// Chromosome k becomes a copy of old chromosome parents[k]. The classic
// length is a constant here, so that each copy is inlined rather than a call.
template <int kFixedLength>
void CopyParents(std::span<const std::int32_t> old, std::span<const int> parents, std::span<std::int32_t> codes,
                 int geneLength) {
  const int length = kFixedLength != 0 ? kFixedLength : geneLength;
  for (std::size_t k = 0; k < parents.size(); ++k)
    std::memcpy(codes.data() + k * static_cast<std::size_t>(length), old.data() + parents[k] * length,
                static_cast<std::size_t>(length) * sizeof(std::int32_t));
}

}  // namespace

GenerationTotals ComputeGenerationTotals(std::span<const double> fitness) {
  GenerationTotals totals;
  double total = 0.0;
  for (const double f : fitness) total += f;
  totals.meanFitness = total * (1.0 / static_cast<double>(fitness.size()));
  if (totals.meanFitness == 0.0) return totals;
  totals.relativeFitness.resize(fitness.size());
  for (std::size_t i = 0; i < fitness.size(); ++i) totals.relativeFitness[i] = fitness[i] / totals.meanFitness;
  for (const double r : totals.relativeFitness) totals.relativeFitnessSum += r;
  return totals;
}

RunHistory NewRunHistory(const Shape& shape) {
  RunHistory history;
  history.generationBestFitness.assign(static_cast<std::size_t>(shape.generations), 0.0);
  history.generationBestText.assign(static_cast<std::size_t>(shape.generations * shape.GeneLength()), '\0');
  return history;
}

void RecordGenerationBest(int generation, int bestFitness, int bestIndex, std::span<const char> symbols,
                          RunHistory& history, int geneLength) {
  history.generationBestFitness[static_cast<std::size_t>(generation)] = bestFitness;
  std::copy_n(symbols.begin() + bestIndex * geneLength, geneLength,
              history.generationBestText.begin() + generation * geneLength);
}

void RestoreElite(int generation, const RunHistory& history, std::span<char> symbols, std::span<std::int32_t> codes,
                  const Shape& shape) {
  const int gene = shape.GeneLength();
  const auto* best = history.generationBestText.data() + (generation - 1) * gene;
  std::copy_n(best, gene, symbols.begin());
  SymbolsToCodes(symbols.first(static_cast<std::size_t>(gene)), codes.first(static_cast<std::size_t>(gene)),
                 shape.Alphabet());
}

std::vector<std::int32_t> BuildRouletteSlots(std::span<const double> fitness, const GenerationTotals& totals,
                                             double scale) {
  const double d = totals.relativeFitnessSum * totals.meanFitness;
  std::vector<std::int32_t> slots(fitness.size());
  slots[0] = static_cast<std::int32_t>(fitness[0] * scale / d);
  for (std::size_t i = 1; i < fitness.size(); ++i)
    slots[i] = static_cast<std::int32_t>(slots[i - 1] + fitness[i] * scale / d);
  return slots;
}

void RouletteSelect(SharedRandomSource& random, std::span<const double> fitness, const GenerationTotals& totals,
                    std::span<std::int32_t> codes, int geneLength) {
  const int population = static_cast<int>(fitness.size());
  const std::vector<std::int32_t> slots = BuildRouletteSlots(fitness, totals, RouletteScale(population));
  const int last = slots.back();
  // The parent of every value of the wheel, the smallest individual whose
  // cumulative value reaches it, at once: one pass over the slots instead of a
  // search per draw.
  std::array<std::uint16_t, kRouletteValuesPerIndividual * kMaxPopulationSize + 1> parentOfValue;
  for (int i = 0, value = 1; i < population; ++i)
    for (; value <= slots[static_cast<std::size_t>(i)]; ++value)
      parentOfValue[static_cast<std::size_t>(value)] = static_cast<std::uint16_t>(i);
  std::array<int, kMaxPopulationSize> drawn;
  const std::span draws(drawn.data(), static_cast<std::size_t>(population));
  random.UniformSequence(1, last, draws);
  for (int& d : draws) d = parentOfValue[static_cast<std::size_t>(d)];
  const std::vector<std::int32_t> old(codes.begin(), codes.end());
  if (geneLength == kGeneLength)
    CopyParents<kGeneLength>(old, draws, codes, geneLength);
  else
    CopyParents<0>(old, draws, codes, geneLength);
}

}  // namespace gep
