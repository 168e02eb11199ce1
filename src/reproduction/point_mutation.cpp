#include "reproduction/point_mutation.hpp"

#include <array>

namespace gep {

void PointMutation(RandomSource& random, PopulationCodes& codes) {
  std::array<int, kMutationCount> positions;
  random.UniformSequence(1, kPopulationPositions, positions);
  for (const int p : positions) {
    const auto [individual, position] = LocatePosition(p);
    const int lo = position < kHeadLength ? 1 : kFunctionCount + 1;
    std::int32_t& code = codes[individual * kGeneLength + position];
    int candidate;
    do candidate = random.Uniform(lo, kSymbolCount, 0);
    while (candidate == code);
    code = candidate;
  }
}

}  // namespace gep
