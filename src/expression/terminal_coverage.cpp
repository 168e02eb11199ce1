#include "expression/terminal_coverage.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>

#include "base/rules.hpp"

namespace gep {
namespace {

// A chromosome lacking a cell of `required` among the cells of all its genes
// has every gene rejected. kGenes, when not 0, is the count of genes known
// when compiling: the few genes of a chromosome then take no loop.
template <std::size_t kGenes>
int RejectUncovered(std::span<Expression> expressions, std::size_t anyGenes, unsigned required) {
  const std::size_t genes = kGenes != 0 ? kGenes : anyGenes;
  int valid = 0;
  for (std::size_t i = 0; i < expressions.size(); i += genes) {
    const std::span<Expression> linked = expressions.subspan(i, genes);
    unsigned cells = 0;
    for (const Expression& gene : linked) cells |= gene.terminalFlags;
    const bool covered = (cells & required) == required;
    for (Expression& gene : linked) RejectExpressionUnless(covered, gene);
    valid += HasRoot(linked.front());
  }
  return valid;
}

}  // namespace

CoverageResult CheckTerminalCoverage(const Allocator& allocate, PopulationGenes<Expression> population,
                                     std::string_view terminals, bool coverAll) {
  const std::span<Expression> expressions = population.expressions;
  const std::size_t count = population.genes;
  assert(terminals.size() <= kMaxTerminalEntries && count >= 1 && expressions.size() % count == 0);
  const std::size_t geneFlags = expressions.size() * terminals.size();
  const std::size_t flags = geneFlags / count;
  // The flag tables are allocated, and their failure reported, as ever; nothing
  // reads a flag, so none is written.
  auto perChromosome = AllocateTable<std::uint16_t>(allocate, HeapArray::NumMinTerminaisCrom, flags);
  if (!perChromosome) return {0, HeapArray::NumMinTerminaisCrom};
  auto perGene = AllocateTable<std::uint16_t>(allocate, HeapArray::NumMinTerminaisGene, geneFlags);
  if (!perGene) return {0, HeapArray::NumMinTerminaisGene};

  // Every flag would be 1 exactly when the expression holds every cell of the entries.
  const unsigned required = coverAll ? CellMask(terminals) : 0u;
  int valid = 0;
  switch (count) {
    case 1: valid = RejectUncovered<1>(expressions, count, required); break;
    case 2: valid = RejectUncovered<2>(expressions, count, required); break;
    case 3: valid = RejectUncovered<3>(expressions, count, required); break;
    case 4: valid = RejectUncovered<4>(expressions, count, required); break;
    default: valid = RejectUncovered<0>(expressions, count, required); break;
  }
  perChromosome.reset();
  perGene.reset();
  return {valid, std::nullopt};
}

}  // namespace gep
