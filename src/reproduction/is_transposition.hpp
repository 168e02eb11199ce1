// Some individuals a generation (ten in the classic) get a copy of 1 to 3 of
// their codes inserted into the head after the root.
#pragma once

#include <algorithm>

#include "base/rules.hpp"
#include "genome/chromosome.hpp"
#include "genome/fixed_lengths.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// About the raw values the ten draws of either transposition take in the
// classic, worked out at once.
inline constexpr int kTranspositionBlock = 256;

// The longest run either transposition moves.
inline constexpr int kLongestTransposon = std::max(IsTransposonLengths.back(), RootTransposonLengths.back());

// Positions site.. receive the old codes[source .. source+length-1]; the old
// head from the site on moves right by length and loses its last codes;
// everything before the site and from `head` on stays. In place: the run is
// read before anything moves. In a chromosome of several genes, `site` and
// `head` count from the chromosome's start: `head` is where the drawn gene's
// head ends.
void InsertTransposon(Chromosome codes, int source, int site, int length, int head);

// The same by three copies of the lengths given, for any head; InsertTransposon
// takes it when its fixed-width copies would not fit.
void InsertTransposonByCopies(Chromosome codes, int source, int site, int length, int head);

template <FixedLengths kFixed>
void IsTransposition(SharedRandomSource& random, std::span<Code> codes, const Shape& shape);

}  // namespace gep
