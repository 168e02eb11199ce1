#include "genome/initial_population.hpp"

#include "genome/alphabet.hpp"

namespace gep {

void DrawRandomPopulation(RandomSource& random, PopulationCodes& outCodes,
                          PopulationSymbols& outSymbols) {
  // `previous` runs on from the roots into the head, then starts again for the tails.
  int previous = 0;
  for (int k = 0; k < kPopulationSize; ++k) {
    previous = random.Uniform(1, kFunctionCount, previous);
    outCodes[k * kGeneLength] = previous;
  }
  for (int k = 0; k < kPopulationSize; ++k) {
    for (int p = 1; p < kHeadLength; ++p) {
      previous = random.Uniform(1, kSymbolCount, previous);
      outCodes[k * kGeneLength + p] = previous;
    }
  }
  previous = 0;
  for (int k = 0; k < kPopulationSize; ++k) {
    for (int p = kHeadLength; p < kGeneLength; ++p) {
      previous = random.Uniform(kFunctionCount + 1, kSymbolCount, previous);
      outCodes[k * kGeneLength + p] = previous;
    }
  }
  CodesToSymbols(outCodes, outSymbols);
}

void MakeInitialPopulation(const std::string& fileName, const OpenResultsFile& open,
                           std::ostream& console, RandomSource& random,
                           PopulationCodes& outCodes, PopulationSymbols& outSymbols) {
  if (const auto probe = open(fileName); !probe || !*probe) ReportOpenFailure(console, fileName);
  DrawRandomPopulation(random, outCodes, outSymbols);
}

}  // namespace gep
