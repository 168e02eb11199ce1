#include "reproduction/gene_recombination.hpp"

#include <algorithm>

#include "genome/chromosome.hpp"
#include "random/sample_distinct.hpp"

namespace gep {

// The same code for every compiled set of lengths: the classic draws nothing here.
void GeneRecombination(SharedRandomSource& random, std::span<Code> codes, const Shape& shape) {
  if (shape.geneRecombinations == 0) return;
  const int gene = GeneLength(shape.head), chromosome = ChromosomeLength(shape);
  const DrawRange genes = GeneIndices(shape.genes);
  // No individual is in two pairs, so exchanging in place reads only old codes.
  ChosenIndividuals sample;
  const auto chosen = std::span(sample).first(static_cast<std::size_t>(shape.geneRecombinations));
  SampleDistinctIndividuals<0>(random, chosen, shape.population);
  int g = 0;
  for (std::size_t pair = 0; pair < chosen.size() / 2; ++pair) {
    g = random.Uniform(genes, g);
    const auto a = ChromosomeOf(codes, chosen[2 * pair], chromosome)
                       .subspan(static_cast<std::size_t>(GeneStart(g, shape.head)), static_cast<std::size_t>(gene));
    const auto b = ChromosomeOf(codes, chosen[2 * pair + 1], chromosome)
                       .subspan(static_cast<std::size_t>(GeneStart(g, shape.head)), static_cast<std::size_t>(gene));
    std::swap_ranges(a.begin(), a.end(), b.begin());
  }
}

}  // namespace gep
