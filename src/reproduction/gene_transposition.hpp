// Some individuals a generation (none in the classic) get one of their genes
// other than the first moved to the chromosome's start.
#pragma once

#include <cstdint>
#include <span>

#include "base/rules.hpp"
#include "genome/chromosome.hpp"
#include "genome/fixed_lengths.hpp"
#include "random/shared_random_source.hpp"

namespace gep {

// Gene `gene` becomes the first; the genes before it move one gene right,
// those after it stay. The chromosome keeps its length: the gene leaves its place.
void MoveGeneToStart(Chromosome chromosome, int gene, int geneLength);

// `gene_transpositions` distinct individuals, each with one draw of the gene
// 1..genes-1; a count of 0 draws nothing.
void GeneTransposition(SharedRandomSource& random, std::span<Code> codes, const Shape& shape);

}  // namespace gep
