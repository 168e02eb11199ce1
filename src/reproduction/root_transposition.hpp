// Some individuals a generation (ten in the classic) get a run of their head,
// beginning with a function, as their new root.
#pragma once

#include <optional>

#include "base/rules.hpp"
#include "genome/chromosome.hpp"
#include "genome/fixed_lengths.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// The first function from `start` to the last start a draw can give (13 in
// the classic); the last head position is never examined.
std::optional<int> FindRootTransposon(ConstChromosome old, int start, const Shape& shape);

// The transposon gene[p .. p+length-1] becomes positions 0.., the old head
// moves right by length and loses its last codes; the tail stays. In place,
// on the gene drawn; the other genes stay as they are.
void RootTranspose(Chromosome gene, int p, int length, int head);

template <FixedLengths kFixed>
void RootTransposition(SharedRandomSource& random, std::span<Code> codes, const Shape& shape);

}  // namespace gep
