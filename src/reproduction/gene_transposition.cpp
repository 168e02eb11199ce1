#include "reproduction/gene_transposition.hpp"

#include <algorithm>

#include "random/sample_distinct.hpp"

namespace gep {

void MoveGeneToStart(Chromosome chromosome, int gene, int geneLength) {
  std::rotate(chromosome.begin(), chromosome.begin() + gene * geneLength, chromosome.begin() + (gene + 1) * geneLength);
}

// The same code for every compiled set of lengths: the classic draws nothing here.
void GeneTransposition(SharedRandomSource& random, std::span<Code> codes, const Shape& shape) {
  if (shape.geneTranspositions == 0) return;
  const int gene = GeneLength(shape.head), chromosome = ChromosomeLength(shape);
  const DrawRange genes = TransposedGenes(shape.genes);
  ChosenIndividuals sample;
  const auto chosen = std::span(sample).first(static_cast<std::size_t>(shape.geneTranspositions));
  SampleDistinctIndividuals<0>(random, chosen, shape.population);
  // Each chosen individual is rewritten from its own old codes only.
  for (const int individual : chosen)
    MoveGeneToStart(ChromosomeOf(codes, individual, chromosome), random.Uniform(genes, 0), gene);
}

}  // namespace gep
