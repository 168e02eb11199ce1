#include "genome/initial_population.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "genome/alphabet.hpp"

namespace gep {

void DrawRandomPopulation(SharedRandomSource& random, PopulationCodes& outCodes,
                          PopulationSymbols& outSymbols) {
  // `previous` runs on from the roots into the head and starts again for the
  // tails; within these ranges it never changes a draw.
  std::array<int, kPopulationSize * kTailLength> draws;
  const std::span roots(draws.data(), kPopulationSize);
  random.UniformSequence(1, kFunctionCount, roots);
  for (int k = 0; k < kPopulationSize; ++k) outCodes[k * kGeneLength] = roots[k];

  constexpr int kOtherHead = kHeadLength - 1;
  const std::span heads(draws.data(), kPopulationSize * kOtherHead);
  random.UniformSequence(1, kSymbolCount, heads);
  for (int k = 0; k < kPopulationSize; ++k)
    std::copy_n(heads.begin() + k * kOtherHead, kOtherHead, outCodes.begin() + k * kGeneLength + 1);

  random.UniformSequence(kFunctionCount + 1, kSymbolCount, draws);
  for (int k = 0; k < kPopulationSize; ++k)
    std::copy_n(draws.begin() + k * kTailLength, kTailLength, outCodes.begin() + k * kGeneLength + kHeadLength);
  CodesToSymbols(outCodes, outSymbols);
}

}  // namespace gep
