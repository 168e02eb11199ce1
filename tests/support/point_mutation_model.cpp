#include "support/point_mutation_model.hpp"

namespace gep::test_support {

std::vector<std::pair<int, int>> PointMutationModel(ReferenceDraws& draws, std::vector<Code>& codes,
                                                    const MutatedPopulation& layout, int count) {
  const int gene = 3 * layout.head + 1;
  const int length = layout.genes * gene;
  const int symbols = layout.functions + 7;
  const int positions = layout.population * length;
  std::vector<std::pair<int, int>> chosen;
  for (int m = 0; m < count; ++m) {
    if (positions <= 32767) {
      const int p = draws.Uniform(1, positions) - 1;
      chosen.emplace_back(p / length, p % length);
    } else {
      const int individual = draws.Uniform(0, layout.population - 1);
      chosen.emplace_back(individual, draws.Uniform(0, length - 1));
    }
  }
  for (const auto& [individual, position] : chosen) {
    Code& code = codes[static_cast<std::size_t>(individual * length + position)];
    const int lo = position % gene < layout.head ? 1 : layout.functions + 1;
    int candidate = draws.Uniform(lo, symbols);
    while (candidate == code) candidate = draws.Uniform(lo, symbols);
    code = static_cast<Code>(candidate);
  }
  return chosen;
}

}  // namespace gep::test_support
