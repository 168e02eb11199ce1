// Only expressions that use every terminal (c, u, a, 1 and 3) are evaluated.
#pragma once

#include <optional>
#include <span>

#include "base/heap_arrays.hpp"
#include "expression/translation.hpp"

namespace gep {

struct CoverageResult {
  int validCount = 0;                   // individuals whose root is not "#"
  std::optional<HeapArray> failedAllocation;  // set: nothing was checked
};

// Rejects (clears the grid of) every expression lacking a terminal among its
// expressed nodes, with the flag tables pNumMinTerminaisCrom and
// pNumMinTerminaisGene allocated around the check.
CoverageResult CheckTerminalCoverage(const Allocator& allocate, std::span<Expression> expressions);

}  // namespace gep
