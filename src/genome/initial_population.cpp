#include "genome/initial_population.hpp"
#include "base/rules.hpp"

#include <algorithm>
#include <memory>

#include "genome/alphabet.hpp"

namespace gep {

namespace {

// `population` genes one after another, in three sweeps.
void DrawGenes(SharedRandomSource& random, std::span<Code> outCodes, const Shape& shape) {
  const int population = shape.population, head = shape.head, tail = TailLength(shape.head),
            gene = GeneLength(shape.head);
  // `previous` runs on from the roots into the head and starts again for the
  // tails; within these ranges it never changes a draw.
  // Every place is drawn before it is read: not cleared first.
  const auto size = static_cast<std::size_t>(population * tail);
  const auto storage = std::make_unique_for_overwrite<int[]>(size);
  const std::span draws(storage.get(), size);
  const std::span roots(draws.data(), static_cast<std::size_t>(population));
  random.UniformSequence(RootCodes(shape), roots);
  for (int k = 0; k < population; ++k)
    outCodes[static_cast<std::size_t>(k * gene)] = static_cast<Code>(roots[static_cast<std::size_t>(k)]);

  const int otherHead = head - 1;
  const std::span heads(draws.data(), static_cast<std::size_t>(population * otherHead));
  random.UniformSequence(HeadCodes(shape), heads);
  for (int k = 0; k < population; ++k)
    std::copy_n(heads.begin() + k * otherHead, otherHead, outCodes.begin() + k * gene + 1);

  random.UniformSequence(TailCodes(shape), draws);
  for (int k = 0; k < population; ++k) std::copy_n(draws.begin() + k * tail, tail, outCodes.begin() + k * gene + head);
}

}  // namespace

void DrawRandomPopulation(SharedRandomSource& random, std::span<Code> outCodes, std::span<char> outSymbols,
                          const Shape& shape) {
  // Each round draws as many genes as there are individuals, continuing after
  // the genes already drawn, so that a round need not end with an individual.
  const auto block = static_cast<std::size_t>(shape.population * GeneLength(shape.head));
  for (int round = 0; round < shape.genes; ++round)
    DrawGenes(random, outCodes.subspan(static_cast<std::size_t>(round) * block, block), shape);
  CodesToSymbols(outCodes, outSymbols, shape.Alphabet());
}

}  // namespace gep
