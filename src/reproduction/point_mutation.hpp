// Positions of the whole population (200 a generation in the classic),
// repeats allowed, each given a code other than the one it holds; tail
// positions only terminal codes.
#pragma once

#include <cstdint>
#include <span>

#include "base/rules.hpp"
#include "genome/fixed_lengths.hpp"
#include "gep.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

struct PopulationPosition {
  int individual;
  int position;
};

// Population positions count from 1: 1 is individual 0 position 0, 4600 is
// individual 99 position 45 in the classic.
constexpr PopulationPosition LocatePosition(int p, int chromosomeLength) {
  return {(p - 1) / chromosomeLength, (p - 1) % chromosomeLength};
}

// The place of population position p within its gene: head or tail follows from it.
constexpr int PositionInGene(int p, const Shape& shape) {
  const int position = LocatePosition(p, ChromosomeLength(shape)).position;
  return shape.genes == 1 ? position : position % GeneLength(shape.head);
}

template <FixedLengths kFixed>
void PointMutation(SharedRandomSource& random, std::span<Code> codes, const Shape& shape);

}  // namespace gep
