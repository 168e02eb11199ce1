#include "reproduction/selection.hpp"
#include "base/rules.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <type_traits>

#include "genome/alphabet.hpp"

namespace gep {

namespace {

// slot + share rounded to a double that truncates otherwise than the integer
// slot + trunc(share): a share within a rounding of the next integer.
[[gnu::noinline]] std::int32_t SlotAfterRounding(std::int32_t slot, double share) {
  return static_cast<std::int32_t>(slot + share);
}

// The cumulative wheel: slot i = trunc(slot i-1 + f_i * scale / D). As slot i-1
// is an integer, that is slot i-1 + trunc(share) but where the sum rounds up to
// the next integer: checked, rarely taken, the chain from slot to slot is one
// integer addition rather than two conversions and a floating-point one.
void FillSlots(std::span<const double> fitness, const GenerationTotals& totals, double scale,
               std::span<std::int32_t> slots) {
  const double d = totals.relativeFitnessSum * totals.meanFitness;
  std::int32_t slot = static_cast<std::int32_t>(fitness[0] * scale / d);
  slots[0] = slot;
  for (std::size_t i = 1; i < fitness.size(); ++i) {
    const double share = fitness[i] * scale / d;
    const std::int32_t next = slot + static_cast<std::int32_t>(share);
    slot = static_cast<std::int32_t>(slot + share) == next ? next : SlotAfterRounding(slot, share);
    slots[i] = slot;
  }
}

// Known when compiling (the classic 100 and 46), the population and the
// chromosome length put every table on the stack and give every loop and copy
// a constant length: this runs once a generation, and the classic program is
// not to pay for variants.
template <FixedLengths kFixed>
void Select(SharedRandomSource& random, std::span<const double> fitness, const GenerationTotals& totals,
            std::span<const Code> current, std::span<Code> next, std::span<std::int32_t> parents, const Shape& shape) {
  constexpr int kPopulation = kFixed.population, kLength = kFixedGeneLength<kFixed>;
  const int population = PopulationOf<kFixed>(shape);
  const int length = ChromosomeLengthOf<kFixed>(shape);
  std::array<std::int32_t, kPopulation != 0 ? kPopulation : kMaxPopulationSize> slotTable;
  const std::span slots(slotTable.data(), static_cast<std::size_t>(population));
  FillSlots(fitness.first(static_cast<std::size_t>(population)), totals, RouletteScale(population), slots);
  // The parent of every value of the wheel, the smallest individual whose
  // cumulative value reaches it, at once: one pass over the slots instead of a
  // search per draw.
  // Bytes while they can hold every individual.
  using Parent = std::conditional_t<(kPopulation != 0 && kPopulation <= 256), std::uint8_t, std::uint16_t>;
  // Every individual writes 64 bytes from the start of its run, whatever the
  // run's length: what it writes past its run, the individuals after it
  // overwrite, or no draw reaches; only a run longer than that takes a loop.
  // No branch on the lengths, which vary from one individual to the next.
  constexpr int kBlock = 64 / sizeof(Parent);
  std::array<Parent, kRouletteValuesPerIndividual*(kPopulation != 0 ? kPopulation : kMaxPopulationSize) + 1 + kBlock>
      parentOfValue;
  for (int i = 0, value = 1; i < population; ++i) {
    const int last = slots[static_cast<std::size_t>(i)];
    std::array<Parent, kBlock> block;
    block.fill(static_cast<Parent>(i));
    int v = value;
    do {
      std::memcpy(parentOfValue.data() + v, block.data(), sizeof block);
      v += kBlock;
    } while (v <= last);
    value = last + 1;  // the slots never decrease
  }
  std::array<int, kPopulation != 0 ? kPopulation : kMaxPopulationSize> drawn;
  const std::span draws(drawn.data(), static_cast<std::size_t>(population));
  random.UniformSequence(1, slots[static_cast<std::size_t>(population - 1)], draws);
  // Chromosome k becomes a copy of current chromosome parentOfValue[draw k]:
  // a constant length when it is known.
  const std::size_t bytes = static_cast<std::size_t>(kLength != 0 ? kLength : length) * sizeof(Code);
  for (int k = 0; k < population; ++k) {
    const int parent = parentOfValue[static_cast<std::size_t>(draws[static_cast<std::size_t>(k)])];
    parents[static_cast<std::size_t>(k)] = parent;
    std::memcpy(next.data() + k * length, current.data() + parent * length, bytes);
  }
}

}  // namespace

GenerationTotals ComputeGenerationTotals(std::span<const double> fitness) {
  GenerationTotals totals;
  ComputeGenerationTotals(fitness, totals);
  return totals;
}

void ComputeGenerationTotals(std::span<const double> fitness, GenerationTotals& totals) {
  double total = 0.0;
  for (const double f : fitness) total += f;
  totals.meanFitness = total * (1.0 / static_cast<double>(fitness.size()));
  totals.relativeFitnessSum = 0.0;
  if (totals.meanFitness == 0.0) return;
  totals.relativeFitness.resize(fitness.size());
  for (std::size_t i = 0; i < fitness.size(); ++i) totals.relativeFitness[i] = fitness[i] / totals.meanFitness;
  for (const double r : totals.relativeFitness) totals.relativeFitnessSum += r;
}

RunHistory NewRunHistory(const Shape& shape) {
  RunHistory history;
  history.generationBestFitness.assign(static_cast<std::size_t>(shape.generations), 0.0);
  history.generationBestText.assign(static_cast<std::size_t>(shape.generations * ChromosomeLength(shape)), '\0');
  return history;
}

void RecordGenerationBest(int generation, int bestFitness, int bestIndex, std::span<const char> symbols,
                          RunHistory& history, int chromosomeLength) {
  history.generationBestFitness[static_cast<std::size_t>(generation)] = bestFitness;
  std::copy_n(symbols.begin() + bestIndex * chromosomeLength, chromosomeLength,
              history.generationBestText.begin() + generation * chromosomeLength);
}

void RestoreElite(int generation, const RunHistory& history, std::span<char> symbols, std::span<Code> codes,
                  const Shape& shape) {
  const int length = ChromosomeLength(shape);
  const auto* best = history.generationBestText.data() + (generation - 1) * length;
  std::copy_n(best, length, symbols.begin());
  SymbolsToCodes(symbols.first(static_cast<std::size_t>(length)), codes.first(static_cast<std::size_t>(length)),
                 shape.Alphabet());
}

std::vector<std::int32_t> BuildRouletteSlots(std::span<const double> fitness, const GenerationTotals& totals,
                                             double scale) {
  std::vector<std::int32_t> slots(fitness.size());
  FillSlots(fitness, totals, scale, slots);
  return slots;
}

template <FixedLengths kFixed>
void RouletteSelect(SharedRandomSource& random, std::span<const double> fitness, const GenerationTotals& totals,
                    std::span<const Code> current, std::span<Code> next, std::span<std::int32_t> parents,
                    const Shape& shape) {
  assert(Fits(kFixed, shape) && fitness.size() == static_cast<std::size_t>(shape.population));
  assert(current.size() == next.size() && parents.size() == fitness.size());
  Select<kFixed>(random, fitness, totals, current, next, parents, shape);
}

template <FixedLengths kFixed>
void RouletteSelect(SharedRandomSource& random, std::span<const double> fitness, const GenerationTotals& totals,
                    std::span<Code> codes, const Shape& shape) {
  const std::vector<Code> current(codes.begin(), codes.end());
  std::vector<std::int32_t> parents(fitness.size());
  RouletteSelect<kFixed>(random, fitness, totals, current, codes, parents, shape);
}

template void RouletteSelect<kClassicLengths>(SharedRandomSource&, std::span<const double>, const GenerationTotals&,
                                              std::span<const Code>, std::span<Code>, std::span<std::int32_t>,
                                              const Shape&);
template void RouletteSelect<kClassicLengths>(SharedRandomSource&, std::span<const double>, const GenerationTotals&,
                                              std::span<Code>, const Shape&);
template void RouletteSelect<kClassicPopulation>(SharedRandomSource&, std::span<const double>, const GenerationTotals&,
                                                 std::span<const Code>, std::span<Code>, std::span<std::int32_t>,
                                                 const Shape&);
template void RouletteSelect<kClassicPopulation>(SharedRandomSource&, std::span<const double>, const GenerationTotals&,
                                                 std::span<Code>, const Shape&);
template void RouletteSelect<kClassicHead>(SharedRandomSource&, std::span<const double>, const GenerationTotals&,
                                           std::span<const Code>, std::span<Code>, std::span<std::int32_t>,
                                           const Shape&);
template void RouletteSelect<kClassicHead>(SharedRandomSource&, std::span<const double>, const GenerationTotals&,
                                           std::span<Code>, const Shape&);
template void RouletteSelect<kAnyLengths>(SharedRandomSource&, std::span<const double>, const GenerationTotals&,
                                          std::span<const Code>, std::span<Code>, std::span<std::int32_t>,
                                          const Shape&);
template void RouletteSelect<kAnyLengths>(SharedRandomSource&, std::span<const double>, const GenerationTotals&,
                                          std::span<Code>, const Shape&);

}  // namespace gep
