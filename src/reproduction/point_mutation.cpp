#include "reproduction/point_mutation.hpp"

#include <array>

#include "random/residue_stream.hpp"

namespace gep {

void PointMutation(SharedRandomSource& random, PopulationCodes& codes) {
  std::array<int, kMutationCount> positions;
  random.UniformSequence(1, kPopulationPositions, positions);
  // The new codes are all drawn below 100, one after another: their raw
  // values are worked out ahead in blocks.
  ResidueStream stream(random);
  for (const int p : positions) {
    const auto [individual, position] = LocatePosition(p);
    const int lo = position < kHeadLength ? 1 : kFunctionCount + 1;
    std::int32_t& code = codes[individual * kGeneLength + position];
    // Uniform(lo, 31, 0) drawn again while it gives the code already there.
    code = stream.DrawOtherThan(lo, kSymbolCount, code);
  }
}

}  // namespace gep
