#include "expression/terminal_coverage.hpp"

#include <algorithm>
#include <cstdint>

namespace gep {

CoverageResult CheckTerminalCoverage(const Allocator& allocate, std::span<Expression> expressions) {
  const int population = static_cast<int>(expressions.size());
  const std::size_t flags = expressions.size() * kTerminalCount;
  auto perChromosome = AllocateTable<std::uint16_t>(allocate, HeapArray::NumMinTerminaisCrom, flags);
  if (!perChromosome) return {0, HeapArray::NumMinTerminaisCrom};
  std::fill_n(perChromosome.get(), flags, 0);
  // The per-gene table only matters with several genes per chromosome.
  auto perGene = AllocateTable<std::uint16_t>(allocate, HeapArray::NumMinTerminaisGene, flags);
  if (!perGene) return {0, HeapArray::NumMinTerminaisGene};
  std::fill_n(perGene.get(), flags, 0);

  for (int i = 0; i < population; ++i) {
    std::uint16_t* row = perChromosome.get() + i * kTerminalCount;
    for (int k = 0; k < kTerminalCount; ++k) row[k] = (expressions[i].terminalFlags >> k) & 1u;
  }
  int valid = 0;
  for (int i = 0; i < population; ++i) {
    const std::uint16_t* row = perChromosome.get() + i * kTerminalCount;
    if (std::find(row, row + kTerminalCount, 0) != row + kTerminalCount) RejectExpression(expressions[i]);
    if (HasRoot(expressions[i])) ++valid;
  }
  perChromosome.reset();
  perGene.reset();
  return {valid, std::nullopt};
}

}  // namespace gep
