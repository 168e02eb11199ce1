// Ten individuals a generation get a run of their head, beginning with a
// function, as their new root.
#pragma once

#include <optional>

#include "genome/chromosome.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// The first function at positions start..13; position 14 is never examined.
std::optional<int> FindRootTransposon(ConstChromosome old, int start);

// The transposon old[p .. p+length-1] becomes positions 0.., the old head moves
// right by length and loses its last codes; the tail stays.
void RootTranspose(ConstChromosome old, int p, int length, Chromosome out);

void RootTransposition(SharedRandomSource& random, PopulationCodes& codes);

}  // namespace gep
