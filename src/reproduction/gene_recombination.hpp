// Pairs of distinct individuals (none in the classic) exchange one whole gene,
// the one at the same place in both.
#pragma once

#include <cstdint>
#include <span>

#include "base/rules.hpp"
#include "genome/fixed_lengths.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// `gene_recombinations` distinct individuals, paired as one-point
// recombination pairs them; each pair draws the gene 0..genes-1 it exchanges.
// A count of 0 draws nothing.
void GeneRecombination(SharedRandomSource& random, std::span<Code> codes, const Shape& shape);

}  // namespace gep
