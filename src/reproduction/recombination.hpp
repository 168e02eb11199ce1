// Pairs of distinct individuals (25 in the classic) exchange their codes from
// a crossover point on.
#pragma once

#include "base/rules.hpp"
#include "genome/chromosome.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// Positions c.. of the two chromosomes change places.
void CrossOver(Chromosome a, Chromosome b, int c);

void OnePointRecombination(SharedRandomSource& random, std::span<std::int32_t> codes, const Shape& shape = Shape{});

}  // namespace gep
