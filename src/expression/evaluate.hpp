// Every valid expression answers all 128 fitness cases at once: each node's
// value is a truth table over the cases.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "base/heap_arrays.hpp"
#include "base/kernel_choice.hpp"
#include "base/rules.hpp"
#include "expression/translation.hpp"
#include "expression/truth_table.hpp"

namespace gep {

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

// What the previous generation leaves to the next one: the parent of every
// individual (kNoParent when it has none, as in a new population), and the
// parents' expressions and gene truth tables, one per gene. A gene expressed
// exactly as its parent's same gene has that gene's truth table.
inline constexpr std::int32_t kNoParent = -1;
struct Inheritance {
  std::span<const std::int32_t> parents;
  std::span<const Expression> expressions;
  std::span<const TruthTable> geneTables;
};

// Marks every individual "T" or "E" (root "#"), allocates pRespostas and puts
// the answers of the valid ones in `responses` as truth tables.
// `marks` and `responses` have one entry per individual; `geneTables`, when
// not empty, receives the truth table of every gene of the valid ones.
//
// With several genes, an individual is "E" when its first gene is rejected
// (coverage rejects all of them together), and its answer is its genes' truth
// tables joined by the two-argument function `linking` in gene order:
// ((g0 L g1) L g2) ... `kernels` names the implementation; tests that compare
// the paths hand in others than the process's.
Evaluation EvaluatePopulation(const Allocator& allocate, PopulationGenes<const Expression> population,
                              const CaseColumns& columns, std::span<char> marks, std::span<TruthTable> responses,
                              char linking, std::span<TruthTable> geneTables = {}, const Inheritance& inherited = {},
                              const Kernels& kernels = ChosenKernels());

// The same expression, as far as evaluation reads it: the expressed nodes and
// how they were read.
bool SameExpressed(const Expression& a, const Expression& b);

// The genes' truth tables joined by `linking` in gene order.
TruthTable LinkTruthTables(std::span<const TruthTable> genes, char linking);

}  // namespace gep
