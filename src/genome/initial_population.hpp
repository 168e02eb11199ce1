// Random populations: at the start of every run and whenever one is replaced.
#pragma once

#include "gep.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// Draws in three sweeps over the whole population: every root, then every
// other head position, then every tail, so individual 0's tail comes after
// individual 99's head.
void DrawRandomPopulation(SharedRandomSource& random, PopulationCodes& outCodes,
                          PopulationSymbols& outSymbols);

}  // namespace gep
