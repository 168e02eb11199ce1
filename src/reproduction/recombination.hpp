// 25 pairs of distinct individuals exchange their codes from a crossover point on.
#pragma once

#include "genome/chromosome.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// Positions c..45 of the two chromosomes change places.
void CrossOver(Chromosome a, Chromosome b, int c);

void OnePointRecombination(SharedRandomSource& random, PopulationCodes& codes);

}  // namespace gep
