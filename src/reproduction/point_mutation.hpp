// 200 positions of the whole population, repeats allowed, each given a code
// other than the one it holds; tail positions only terminal codes.
#pragma once

#include "gep.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

struct PopulationPosition {
  int individual;
  int position;
};

// Population positions count from 1: 1 is individual 0 position 0, 4600 is
// individual 99 position 45.
constexpr PopulationPosition LocatePosition(int p) { return {(p - 1) / kGeneLength, (p - 1) % kGeneLength}; }

void PointMutation(SharedRandomSource& random, PopulationCodes& codes);

}  // namespace gep
