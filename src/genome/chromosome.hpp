// One individual's 46 positions within a population table.
#pragma once

#include <cstdint>
#include <span>

#include "gep.hpp"

namespace gep {

using Chromosome = std::span<std::int32_t, kGeneLength>;
using ConstChromosome = std::span<const std::int32_t, kGeneLength>;

inline Chromosome ChromosomeOf(PopulationCodes& codes, int individual) {
  return Chromosome(codes.data() + individual * kGeneLength, kGeneLength);
}
inline ConstChromosome ChromosomeOf(const PopulationCodes& codes, int individual) {
  return ConstChromosome(codes.data() + individual * kGeneLength, kGeneLength);
}

}  // namespace gep
