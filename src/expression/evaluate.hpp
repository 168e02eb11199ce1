// Every valid expression answers all 128 fitness cases at once: each node's
// value is a truth table over the cases.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "driver/heap_arrays.hpp"
#include "expression/expression_levels.hpp"
#include "fitness/fitness_cases.hpp"

namespace gep {

using ResponseTables = std::array<TruthTable, kPopulationSize>;

// The expression's answer to every case. Children are wired as the level-by-level
// cursors wire them; an argument read from an empty slot counts as 0.
TruthTable EvaluateExpression(const Expression& expression, const CaseColumns& columns);

struct Evaluation {
  HeapTable<std::uint16_t> pRespostas;  // 100 x 128; rows of "E" individuals unwritten
  std::optional<HeapArray> failedAllocation;
};

// Marks every individual "T" or "E" (root "#"), allocates pRespostas and fills the
// rows of the valid ones; `responses` gets the same answers as truth tables.
Evaluation EvaluatePopulation(const Allocator& allocate, const ExpressionLevels& levels,
                              const CaseColumns& columns, ValidityMarks& marks,
                              ResponseTables& responses);

}  // namespace gep
