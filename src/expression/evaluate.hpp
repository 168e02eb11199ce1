// Every valid expression answers all 128 fitness cases at once: each node's
// value is a truth table over the cases.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "base/rules.hpp"
#include "base/heap_arrays.hpp"
#include "expression/translation.hpp"
#include "expression/truth_table.hpp"

namespace gep {

using ResponseTables = std::array<TruthTable, kPopulationSize>;

// Child k of the function at node i is node children[i][k]; kEmptyChild stands
// for an empty slot, whose value counts as 0.
inline constexpr std::uint8_t kEmptyChild = kMaxGeneLength;
using ChildWiring = std::array<std::array<std::uint8_t, 3>, kMaxGeneLength>;

// The children as the level-by-level cursors find them: for each parent level,
// every function takes the next slots of the level below, continuing into the
// level after it past slot 25.
ChildWiring WireChildren(const Expression& expression);

struct Evaluation {
  // Population x 128, allocated as the program always has, and unwritten:
  // nothing reads it, the answers are in `responses`.
  HeapTable<std::uint16_t> pRespostas;
  std::optional<HeapArray> failedAllocation;
};

// Marks every individual "T" or "E" (root "#"), allocates pRespostas and puts
// the answers of the valid ones in `responses` as truth tables.
// All three tables have one entry per individual.
//
// With several genes, `expressions` holds each individual's genes in order;
// an individual is "E" when its first gene is rejected (coverage rejects all
// of them together), and its answer is its genes' truth tables joined by the
// two-argument function `linking` in gene order: ((g0 L g1) L g2) ...
Evaluation EvaluatePopulation(const Allocator& allocate, std::span<const Expression> expressions,
                              const CaseColumns& columns, std::span<char> marks,
                              std::span<TruthTable> responses, int genes = 1, char linking = kDefaultLinking);

// The genes' truth tables joined by `linking` in gene order.
TruthTable LinkTruthTables(std::span<const TruthTable> genes, char linking);

}  // namespace gep
