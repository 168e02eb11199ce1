#include "reproduction/recombination.hpp"
#include "base/rules.hpp"

#include <array>
#include <cassert>

#include "random/sample_distinct.hpp"

namespace gep {

template <FixedLengths kFixed>
void OnePointRecombination(SharedRandomSource& random, std::span<Code> codes, const Shape& shape) {
  assert(Fits(kFixed, shape));
  const int chromosome = ChromosomeLengthOf<kFixed>(shape);
  const DrawRange points = CrossoverPoints(HeadOf<kFixed>(shape), GenesOf<kFixed>(shape));
  // No individual is in two pairs, so exchanging in place reads only old codes.
  ChosenIndividuals sample;
  const auto chosen = std::span(sample).first(static_cast<std::size_t>(shape.recombinations));
  SampleDistinctIndividuals<kFixed.population>(random, chosen, shape.population);
  // The points follow one another in the stream, each passing the one before
  // as `previous`: one branch-free sequence draws them all.
  std::array<int, kMaxPopulationSize / 2> drawn;
  const auto crossoverPoints = std::span(drawn).first(chosen.size() / 2);
  random.UniformSequence(points, crossoverPoints);
  for (std::size_t pair = 0; pair < chosen.size() / 2; ++pair) {
    const int c = crossoverPoints[pair];
    const int a = chosen[2 * pair], b = chosen[2 * pair + 1];
    if constexpr (kFixedGeneLength<kFixed> != 0) {
      constexpr auto kLength = static_cast<std::size_t>(kFixedGeneLength<kFixed>);
      CrossOver(ChromosomeOf<kLength>(codes, a), ChromosomeOf<kLength>(codes, b), c);
    } else {
      CrossOver(ChromosomeOf(codes, a, chromosome), ChromosomeOf(codes, b, chromosome), c);
    }
  }
}

template void OnePointRecombination<kClassicLengths>(SharedRandomSource&, std::span<Code>, const Shape&);
template void OnePointRecombination<kClassicPopulation>(SharedRandomSource&, std::span<Code>, const Shape&);
template void OnePointRecombination<kClassicHead>(SharedRandomSource&, std::span<Code>, const Shape&);
template void OnePointRecombination<kAnyLengths>(SharedRandomSource&, std::span<Code>, const Shape&);

}  // namespace gep
