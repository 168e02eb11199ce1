// The 128 fitness cases of the target rule, in their fixed order.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/heap_arrays.hpp"
#include "base/target_rule.hpp"
#include "expression/truth_table.hpp"
#include "gep.hpp"

namespace gep {

// Inputs of the cells c b a u 1 2 3, then the expected output.
using FitnessCase = std::array<std::uint16_t, kCellCount + 1>;
using FitnessCaseTable = std::array<FitnessCase, kCaseCount>;

// If u is 0: 3 and any of c, a, 1. If u is 1: c, or all of a, 1 and 3.
constexpr std::uint16_t TargetRule(bool c, bool a, bool u, bool one, bool three) {
  return ClassicOutput(c, a, u, one, three);
}

// Grouped by the number of inputs at 1, ascending within a group, except that
// 1100100 comes last among the patterns with three inputs at 1; each case
// expects the target's output for its pattern.
FitnessCaseTable MakeFitnessCaseTable(const Rule& target);

// Allocates pCasosFitness and fills it with `table`; empty when the
// allocation failed.
HeapTable<FitnessCase> BuildFitnessCases(const Allocator& allocate, const FitnessCaseTable& table);

// Column k of the table as a truth table.
CaseColumns ColumnsOf(std::span<const FitnessCase, kCaseCount> cases);
// The same, given a table whose columns are known: every generation builds
// the same table, and comparing it is cheaper than reading its columns again.
CaseColumns ColumnsOf(std::span<const FitnessCase, kCaseCount> cases, const FitnessCaseTable& known,
                      const CaseColumns& knownColumns);

}  // namespace gep
