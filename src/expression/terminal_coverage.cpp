#include "expression/terminal_coverage.hpp"

#include <algorithm>
#include <cstdint>

#include "base/rules.hpp"

namespace gep {

CoverageResult CheckTerminalCoverage(const Allocator& allocate, std::span<Expression> expressions,
                                     std::string_view terminals, bool coverAll) {
  const int population = static_cast<int>(expressions.size());
  const auto entries = static_cast<int>(terminals.size());
  const std::size_t flags = expressions.size() * terminals.size();
  auto perChromosome = AllocateTable<std::uint16_t>(allocate, HeapArray::NumMinTerminaisCrom, flags);
  if (!perChromosome) return {0, HeapArray::NumMinTerminaisCrom};
  std::fill_n(perChromosome.get(), flags, 0);
  // The per-gene table only matters with several genes per chromosome.
  auto perGene = AllocateTable<std::uint16_t>(allocate, HeapArray::NumMinTerminaisGene, flags);
  if (!perGene) return {0, HeapArray::NumMinTerminaisGene};
  std::fill_n(perGene.get(), flags, 0);

  // The cell of each entry, as a bit of the expressions' cell flags.
  std::array<std::uint8_t, kMaxTerminalEntries> cellOf{};
  for (int k = 0; k < entries; ++k) cellOf[k] = static_cast<std::uint8_t>(CellMask(terminals.substr(k, 1)));
  for (int i = 0; i < population; ++i) {
    std::uint16_t* row = perChromosome.get() + i * entries;
    for (int k = 0; k < entries; ++k) row[k] = (expressions[i].terminalFlags & cellOf[k]) != 0;
  }
  int valid = 0;
  for (int i = 0; i < population; ++i) {
    const std::uint16_t* row = perChromosome.get() + i * entries;
    if (coverAll && std::find(row, row + entries, 0) != row + entries) RejectExpression(expressions[i]);
    if (HasRoot(expressions[i])) ++valid;
  }
  perChromosome.reset();
  perGene.reset();
  return {valid, std::nullopt};
}

}  // namespace gep
