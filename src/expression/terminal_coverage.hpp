// Only expressions that use every terminal of the alphabet (c, u, a, 1 and 3
// in the classic) are evaluated.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "base/heap_arrays.hpp"
#include "base/shape.hpp"
#include "expression/translation.hpp"

namespace gep {

struct CoverageResult {
  int validCount = 0;                         // individuals whose root is not "#"
  std::optional<HeapArray> failedAllocation;  // set: nothing was checked
};

// Rejects (clears the grid of) every expression lacking a terminal among its
// expressed nodes, with the flag tables pNumMinTerminaisCrom and
// pNumMinTerminaisGene (one flag per terminal entry of `terminals`) allocated
// around the check and left unwritten. With `coverAll` false no expression
// is rejected.
//
// With several genes the terminals of all of a chromosome's genes, the linked
// expression's, count, and a chromosome lacking one has every gene rejected.
// The per-gene table is sized for a row per gene, the per-chromosome table for
// one per chromosome.
CoverageResult CheckTerminalCoverage(const Allocator& allocate, PopulationGenes<Expression> population,
                                     std::string_view terminals, bool coverAll);

}  // namespace gep
