// Pairs of distinct individuals (none in the classic) exchange the codes
// between two crossover points.
#pragma once

#include <cstdint>
#include <span>

#include "base/rules.hpp"
#include "genome/fixed_lengths.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// `two_point_recombinations` distinct individuals, paired as one-point
// recombination pairs them; each pair draws two points from the crossover
// range, and positions from the lower point up to, not including, the higher
// change places: one-point recombination at the first point, then at the
// second. Equal points exchange nothing. A count of 0 draws nothing.
void TwoPointRecombination(SharedRandomSource& random, std::span<Code> codes, const Shape& shape);

}  // namespace gep
