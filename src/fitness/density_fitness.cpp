#include "fitness/density_fitness.hpp"

#include <map>
#include <utility>

#include "expression/word_program.hpp"
#include "fitness/density_rows.hpp"
#include "fitness/ring_automaton.hpp"
#include "gep.hpp"

namespace gep {

void DrawGenerationRows(const Shape& shape, std::uint32_t seed, int run, int generation, std::span<TruthTable> cells) {
  DrawRowWords(GenerationRowsSeed(seed), FirstGenerationRow(shape, run, generation), shape.rows, Density::kUniform,
               cells);
}

void DensityHits(const Shape& shape, PopulationGenes<const Expression> population, std::span<const char> marks,
                 std::span<const TruthTable> responses, std::span<const TruthTable> rows, std::span<int> hits,
                 const Kernels& kernels) {
  TruthTable inUse;
  for (int k = 0; k < shape.rows; ++k) inUse.Set(k);
  std::map<std::pair<std::uint64_t, std::uint64_t>, int> known;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (marks[i] != kValidMark) {
      hits[i] = 0;
      continue;
    }
    const auto [entry, added] = known.try_emplace({responses[i].low, responses[i].high}, 0);
    if (added) {
      const WordProgram program = ProgramOfGenes(population.Of(i), shape.linking);
      entry->second = static_cast<int>(
          ClassifyBlock(program, RuleOfProgram(program), rows, inUse, StepsAllowed(shape), kernels).Counts().correct);
    }
    hits[i] = entry->second;
  }
}

}  // namespace gep
