// Some individuals a generation (ten in the classic) get a copy of 1 to 3 of
// their codes inserted into the head after the root.
#pragma once

#include "base/rules.hpp"
#include "genome/chromosome.hpp"
#include "genome/fixed_lengths.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// Positions site.. receive old[source .. source+length-1]; the old head from the
// site on moves right by length and loses its last codes; root and tail stay.
// In a chromosome of several genes, `site` and `head` count from the
// chromosome's start: `head` is where the drawn gene's head ends, and
// everything outside site..head-1 stays.
void InsertTransposon(ConstChromosome old, int source, int site, int length, Chromosome out, int head);

template <FixedLengths kFixed>
void IsTransposition(SharedRandomSource& random, std::span<Code> codes, const Shape& shape);

}  // namespace gep
