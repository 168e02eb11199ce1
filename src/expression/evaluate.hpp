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

// Child k of the function at node i is node children[i][k]; kEmptyChild stands
// for an empty slot, whose value counts as 0.
inline constexpr std::uint8_t kEmptyChild = kGeneLength;
using ChildWiring = std::array<std::array<std::uint8_t, 3>, kGeneLength>;

// The children as the level-by-level cursors find them: for each parent level,
// every function takes the next slots of the level below, continuing into the
// level after it past slot 25.
ChildWiring WireChildren(const Expression& expression);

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
