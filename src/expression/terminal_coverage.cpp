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

// The chromosomes of several genes: each gene's flags in its own row, the
// chromosome's the union of its genes'. Compiled for each number of entries
// as the kernel of one gene is.
template <int kEntries>
int FlagAndRejectLinked(std::span<Expression> expressions, int genes,
                        const std::array<std::uint8_t, kMaxTerminalEntries>& cellOf, unsigned required,
                        std::uint16_t* chromosomeFlags, std::uint16_t* geneFlags) {
  constexpr auto entries = static_cast<std::size_t>(kEntries);
  const std::size_t chromosomes = expressions.size() / static_cast<std::size_t>(genes);
  int valid = 0;
  for (std::size_t i = 0; i < chromosomes; ++i) {
    const std::span<Expression> linked = expressions.subspan(i * static_cast<std::size_t>(genes),
                                                             static_cast<std::size_t>(genes));
    unsigned cells = 0;
    for (std::size_t g = 0; g < linked.size(); ++g) {
      cells |= linked[g].terminalFlags;
      std::uint16_t* row = geneFlags + (i * linked.size() + g) * entries;
      for (std::size_t k = 0; k < entries; ++k) row[k] = (linked[g].terminalFlags & cellOf[k]) != 0;
    }
    std::uint16_t* row = chromosomeFlags + i * entries;
    for (std::size_t k = 0; k < entries; ++k) row[k] = (cells & cellOf[k]) != 0;
    if ((cells & required) != required)
      for (Expression& gene : linked) RejectExpression(gene);
    valid += HasRoot(linked.front());
  }
  return valid;
}

using Kernel = int (*)(std::span<Expression>, const std::array<std::uint8_t, kMaxTerminalEntries>&, unsigned,
                      std::uint16_t*);
using LinkedKernel = int (*)(std::span<Expression>, int, const std::array<std::uint8_t, kMaxTerminalEntries>&,
                             unsigned, std::uint16_t*, std::uint16_t*);

// Entry n is the kernel of n entries (0 for none, which no shape has).
constexpr auto kKernels = []<std::size_t... n>(std::index_sequence<n...>) {
  return std::array<Kernel, sizeof...(n)>{&FlagAndReject<static_cast<int>(n)>...};
}(std::make_index_sequence<kMaxTerminalEntries + 1>{});
constexpr auto kLinkedKernels = []<std::size_t... n>(std::index_sequence<n...>) {
  return std::array<LinkedKernel, sizeof...(n)>{&FlagAndRejectLinked<static_cast<int>(n)>...};
}(std::make_index_sequence<kMaxTerminalEntries + 1>{});

}  // namespace

CoverageResult CheckTerminalCoverage(const Allocator& allocate, std::span<Expression> expressions,
                                     std::string_view terminals, bool coverAll, int genes) {
  assert(terminals.size() <= kMaxTerminalEntries && genes >= 1 && expressions.size() % genes == 0);
  const auto entries = static_cast<int>(terminals.size());
  const std::size_t geneFlags = expressions.size() * terminals.size();
  const std::size_t flags = geneFlags / static_cast<std::size_t>(genes);
  auto perChromosome = AllocateTable<std::uint16_t>(allocate, HeapArray::NumMinTerminaisCrom, flags);
  if (!perChromosome) return {0, HeapArray::NumMinTerminaisCrom};
  std::fill_n(perChromosome.get(), flags, 0);
  // The per-gene table only matters with several genes per chromosome.
  auto perGene = AllocateTable<std::uint16_t>(allocate, HeapArray::NumMinTerminaisGene, geneFlags);
  if (!perGene) return {0, HeapArray::NumMinTerminaisGene};
  std::fill_n(perGene.get(), geneFlags, 0);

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
  const int valid =
      genes == 1 ? kKernels[static_cast<std::size_t>(entries)](expressions, cellOf, required, perChromosome.get())
                 : kLinkedKernels[static_cast<std::size_t>(entries)](expressions, genes, cellOf, required,
                                                                     perChromosome.get(), perGene.get());
  perChromosome.reset();
  perGene.reset();
  return {valid, std::nullopt};
}

}  // namespace gep
