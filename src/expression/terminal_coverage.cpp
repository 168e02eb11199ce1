#include "expression/terminal_coverage.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>

#include "base/rules.hpp"

namespace gep {
namespace {

// One flag per terminal entry and individual; an expression lacking a cell of
// `required` is rejected. Compiled for each number of entries, so that the
// loops unroll for any terminal set as for the classic seven: this runs for
// every individual of every pass.
template <int kEntries>
int FlagAndReject(std::span<Expression> expressions, const std::array<std::uint8_t, kMaxTerminalEntries>& cellOf,
                  unsigned required, std::uint16_t* flags) {
  constexpr int entries = kEntries;
  int valid = 0;
  for (std::size_t i = 0; i < expressions.size(); ++i) {
    Expression& expression = expressions[i];
    std::uint16_t* row = flags + i * static_cast<std::size_t>(entries);
    for (int k = 0; k < entries; ++k) row[k] = (expression.terminalFlags & cellOf[static_cast<std::size_t>(k)]) != 0;
    if ((expression.terminalFlags & required) != required) RejectExpression(expression);
    valid += HasRoot(expression);
  }
  return valid;
}

using Kernel = int (*)(std::span<Expression>, const std::array<std::uint8_t, kMaxTerminalEntries>&, unsigned,
                      std::uint16_t*);

// Entry n is the kernel of n entries (0 for none, which no shape has).
constexpr auto kKernels = []<std::size_t... n>(std::index_sequence<n...>) {
  return std::array<Kernel, sizeof...(n)>{&FlagAndReject<static_cast<int>(n)>...};
}(std::make_index_sequence<kMaxTerminalEntries + 1>{});

}  // namespace

CoverageResult CheckTerminalCoverage(const Allocator& allocate, std::span<Expression> expressions,
                                     std::string_view terminals, bool coverAll) {
  assert(terminals.size() <= kMaxTerminalEntries);
  const auto entries = static_cast<int>(terminals.size());
  const std::size_t flags = expressions.size() * terminals.size();
  auto perChromosome = AllocateTable<std::uint16_t>(allocate, HeapArray::NumMinTerminaisCrom, flags);
  if (!perChromosome) return {0, HeapArray::NumMinTerminaisCrom};
  std::fill_n(perChromosome.get(), flags, 0);
  // The per-gene table only matters with several genes per chromosome.
  auto perGene = AllocateTable<std::uint16_t>(allocate, HeapArray::NumMinTerminaisGene, flags);
  if (!perGene) return {0, HeapArray::NumMinTerminaisGene};
  std::fill_n(perGene.get(), flags, 0);

  // The cell of each entry, as a bit of the expressions' cell flags: a flag
  // is 1 when the expression holds the entry's character, and every flag is 1
  // exactly when it holds every cell of the entries.
  std::array<std::uint8_t, kMaxTerminalEntries> cellOf{};
  unsigned required = 0;
  for (int k = 0; k < entries; ++k) {
    const auto entry = static_cast<std::size_t>(k);
    cellOf[entry] = static_cast<std::uint8_t>(CellMask(terminals.substr(entry, 1)));
    required |= cellOf[entry];
  }
  if (!coverAll) required = 0;
  const int valid = kKernels[static_cast<std::size_t>(entries)](expressions, cellOf, required, perChromosome.get());
  perChromosome.reset();
  perGene.reset();
  return {valid, std::nullopt};
}

}  // namespace gep
