#include "base/rules.hpp"
#include "reproduction/is_transposition.hpp"

#include <algorithm>
#include <array>

#include "random/sample_distinct.hpp"

namespace gep {

void InsertTransposon(ConstChromosome old, int source, int site, int length, Chromosome out, int head) {
  std::copy_n(old.begin(), site, out.begin());
  std::copy_n(old.begin() + source, length, out.begin() + site);
  std::copy_n(old.begin() + site, head - site - length, out.begin() + site + length);
  std::copy(old.begin() + head, old.end(), out.begin() + head);
}

void IsTransposition(SharedRandomSource& random, std::span<std::int32_t> codes, const Shape& shape) {
  const int gene = GeneLength(shape.head);
  // A transposon of the longest length ends before the gene's last position,
  // and one inserted at the last site leaves the code found there inside the
  // head: 0..42 and 1..11 in the classic.
  const int longest = IsTransposonLengths.back();
  const int lastSource = gene - 1 - longest;
  const int lastSite = shape.head - 1 - longest;
  ChosenIndividuals sample;
  const auto chosen = std::span(sample).first(static_cast<std::size_t>(shape.isTranspositions));
  SampleDistinctIndividuals(random, chosen, shape.population);
  for (const int individual : chosen) {
    random.Uniform(0, kGenes - 1, 0);  // the gene index: always 0, but it draws
    const int source = random.Uniform(0, lastSource, 0);
    const int site = random.Uniform(1, lastSite, 0);
    const int length = IsTransposonLengths[static_cast<std::size_t>(random.Uniform(1, 3, 0))];
    std::array<std::int32_t, kMaxGeneLength> copy;
    const auto target = ChromosomeOf(codes, individual, gene);
    std::copy(target.begin(), target.end(), copy.begin());
    InsertTransposon(ConstChromosome(copy.data(), target.size()), source, site, length, target, shape.head);
  }
}

}  // namespace gep
