// The 128 fitness cases of the target rule, in their fixed order.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/heap_arrays.hpp"
#include "expression/truth_table.hpp"
#include "gep.hpp"

namespace gep {

// Inputs of the cells c b a u 1 2 3, then the expected output.
using FitnessCase = std::array<std::uint16_t, kCellCount + 1>;

// If u is 0: 3 and any of c, a, 1. If u is 1: c, or all of a, 1 and 3.
constexpr std::uint16_t TargetRule(bool c, bool a, bool u, bool one, bool three) {
  return u ? (c || (a && one && three)) : (three && (c || a || one));
}

// Grouped by the number of inputs at 1, ascending within a group, except that
// 1100100 comes last among the patterns with three inputs at 1.
std::array<FitnessCase, kCaseCount> MakeFitnessCaseTable();

// Allocates pCasosFitness and fills it; empty when the allocation failed.
HeapTable<FitnessCase> BuildFitnessCases(const Allocator& allocate);

// Column k of the table as a truth table.
CaseColumns ColumnsOf(std::span<const FitnessCase, kCaseCount> cases);

}  // namespace gep
