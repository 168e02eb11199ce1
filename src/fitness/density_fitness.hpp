// Fitness by the density task: each individual's rule runs on the same fresh
// rows each generation, and its hits are the rows it classifies.
#pragma once

#include <cstdint>
#include <span>

#include "base/kernel_choice.hpp"
#include "base/shape.hpp"
#include "expression/translation.hpp"
#include "expression/truth_table.hpp"

namespace gep {

// The rows of a generation come from a generator of their own: the density
// rows of this seed, which no execution seed (32 bits) is, so that the test
// rows, drawn from the execution's seed itself, are others.
constexpr std::uint64_t GenerationRowsSeed(std::uint32_t seed) { return (std::uint64_t{1} << 32) | seed; }

// The index of the first row of a generation: every run and generation of
// an execution has rows of its own.
constexpr std::uint64_t FirstGenerationRow(const Shape& shape, int run, int generation) {
  return (static_cast<std::uint64_t>(run) * static_cast<std::uint64_t>(shape.generations) +
          static_cast<std::uint64_t>(generation)) *
         static_cast<std::uint64_t>(shape.rows);
}

// The generation's rows with uniform density, one word per cell.
void DrawGenerationRows(const Shape& shape, std::uint32_t seed, int run, int generation, std::span<TruthTable> cells);

// The rows each valid individual classifies; 0 for the others. Individuals
// whose answers over the fitness cases are the same have the same rule, which
// runs once.
void DensityHits(const Shape& shape, PopulationGenes<const Expression> population, std::span<const char> marks,
                 std::span<const TruthTable> responses, std::span<const TruthTable> rows, std::span<int> hits,
                 const Kernels& kernels = ChosenKernels());

}  // namespace gep
