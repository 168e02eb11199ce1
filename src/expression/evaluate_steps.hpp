// The steps of evaluation that its implementations share, each built into
// every implementation's file on its own (an anonymous namespace), so that
// none of the code built for AVX2 is shared with the portable path. Internal
// to src/expression: EvaluatePopulation picks an implementation by the kernel
// table.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <utility>

#include "base/rules.hpp"
#include "expression/evaluate.hpp"
#include "expression/polynomial.hpp"
#include "genome/alphabet.hpp"

namespace gep {

// What an implementation reads and writes.
struct GenesToEvaluate {
  std::span<const Expression> expressions;
  std::size_t genes;  // per individual
  char linking;
  const CaseColumns& columns;
  std::span<char> marks;
  std::span<TruthTable> responses;
  std::span<TruthTable> geneTables;  // one per gene, whether or not the caller keeps them
  const Inheritance& inherited;
};

void EvaluateGenesPortable(const GenesToEvaluate& genes);
void EvaluateGenesAvx2(const GenesToEvaluate& genes);

// The tables, one copy for all the implementations.
namespace evaluation {

// 128 cases in one vector register.
using Lanes = std::uint64_t __attribute__((vector_size(16)));

// Column by character: the cells' own, and kCellCount (a zero) for the rest.
inline constexpr std::array<std::uint8_t, 256> kCellOf = [] {
  std::array<std::uint8_t, 256> cell{};
  cell.fill(kCellCount);
  for (int k = 0; k < kCellCount; ++k) cell[static_cast<unsigned char>(kCellLetters[k])] = static_cast<std::uint8_t>(k);
  return cell;
}();

// Every function as its XOR of products from the symbol table. All of them
// then take the same branch-free path, with no jump on the symbol.
struct Polynomial {
  std::array<Lanes, 7> k;
  Lanes padding;  // a power of two in size: a row is found by a shift
};

// Indexed by character, so that a function's node leads to its polynomial in
// one look-up; every cell, and every character that is no symbol, computes 0.
inline const std::array<Polynomial, 256> kPolynomialOf = [] {
  std::array<Polynomial, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c)
    if (const std::size_t row = kSymbolRow[c]; row < kSymbols.size())
      for (int t = 0; t < 7; ++t) table[c].k[t] = kSymbols[row].operation[t] ? ~Lanes{} : Lanes{};
  return table;
}();

}  // namespace evaluation

namespace {

using namespace evaluation;

// Node values: every node, then zeros for arguments read from empty slots or
// past the last node.
using NodeValues = std::array<Lanes, kMaxGeneLength + 3>;
static_assert(kEmptyChild < kMaxGeneLength + 3);

// Values by character: the seven cells, and 0 for everything else.
using CellValues = std::array<Lanes, kCellCount + 1>;

CellValues CellValuesOf(const CaseColumns& columns) {
  CellValues cells{};
  for (int k = 0; k < kCellCount; ++k) cells[k] = Lanes{columns[k].low, columns[k].high};
  return cells;
}

// Every node starts with the value of its cell; functions overwrite theirs.
void LoadNodes(const Expression& e, const CellValues& cells, NodeValues& v) {
  const int n = e.nodeCount;
  for (int i = 0; i < n; ++i) v[i] = cells[kCellOf[static_cast<unsigned char>(e.nodes[i])]];
  v[n] = v[n + 1] = v[n + 2] = v[kEmptyChild] = Lanes{};
}

// The values the common path reads its arguments from: first one slot per
// character, holding its cell's column (0 for any other character), so that a
// node's symbol is where its value is; then the functions' results, by
// function rather than by node, so that the loop over functions writes where
// its counter points. Two expressions evaluated side by side take turns, the
// results of their function f next to each other; a second pair evaluated
// with them takes the slots after theirs. The character slots are written once
// a population.
inline constexpr int kResultSlots = 256;
inline constexpr std::size_t kMaxFunctions = std::tuple_size_v<decltype(Expression::functionNode)>;
using ValueTable = std::array<Lanes, kResultSlots + 4 * kMaxFunctions>;
inline constexpr std::size_t kFirstResults = kResultSlots, kSecondResults = kResultSlots + 1;
inline constexpr std::size_t kThirdResults = kResultSlots + 2 * kMaxFunctions;

// The slot of function f's result.
constexpr std::size_t ResultSlot(std::size_t results, std::size_t f) { return results + 2 * f; }

// The result slots too start at 0: an argument a function ignores may be
// read from one no function has written yet.
void LoadCells(const CaseColumns& columns, ValueTable& values) {
  std::fill(values.begin(), values.end(), Lanes{});
  for (int k = 0; k < kCellCount; ++k)
    values[static_cast<unsigned char>(kCellLetters[k])] = Lanes{columns[k].low, columns[k].high};
}

[[gnu::always_inline]] inline Lanes Apply(const Polynomial& p, Lanes x, Lanes y, Lanes z) {
  Lanes value;
  ApplyPolynomial(p.k, x, y, z, value);
  return value;
}

inline const Polynomial& PolynomialOf(char function) { return kPolynomialOf[static_cast<unsigned char>(function)]; }

inline Lanes Apply(char function, Lanes x, Lanes y, Lanes z) { return Apply(PolynomialOf(function), x, y, z); }

// Children always stand on later levels, so later nodes come first. Rare (a
// capped level), so kept out of the common path's loop.
[[gnu::noinline]] TruthTable EvaluateWired(const Expression& e, const CellValues& cells) {
  const ChildWiring children = WireChildren(e);
  NodeValues v;
  LoadNodes(e, cells, v);
  for (int i = e.nodeCount - 1; i >= 0; --i) {
    if (Arity(e.nodes[i]) == 0) continue;
    const auto& c = children[i];
    v[i] = Apply(e.nodes[i], v[c[0]], v[c[1]], v[c[2]]);
  }
  return TruthTable{v[0][0], v[0][1]};
}

// The arguments of each function follow one another from its first argument.
// Each is read where its value stands, its character's slot or, for a
// function, its result slot, by a byte offset: an argument costs a load
// of its offset and one of its value, and no node is copied beforehand.
using NodeOffsets = std::array<std::uint16_t, kMaxGeneLength + 3>;
inline constexpr auto kSlotBytes = static_cast<std::uint16_t>(sizeof(Lanes));

// A function reads three arguments, the last up to two past the last node, so
// with at most FunctionsWithin(n) functions (at most 1 + 3 per function nodes)
// no argument stands past node n - 1: 4 functions within 16 nodes, 9 within 32.
inline constexpr int kMaxArity = *std::max_element(kArity.begin(), kArity.end());
static_assert(kMaxArity == 3);
constexpr std::size_t FunctionsWithin(int nodes) { return static_cast<std::size_t>((nodes - 3) / kMaxArity); }

[[gnu::always_inline]] inline void OffsetsOf(const Expression& e, std::size_t results, NodeOffsets& offset) {
  for (int i = 0; i < kMaxGeneLength; ++i)
    offset[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(e.nodes[i]) * kSlotBytes);
  // Past the last node: the slot of character 0, which is no cell.
  offset[kMaxGeneLength] = offset[kMaxGeneLength + 1] = offset[kMaxGeneLength + 2] = 0;
  for (std::size_t f = 0; f < e.functionCount; ++f)
    offset[e.functionNode[f]] = static_cast<std::uint16_t>(ResultSlot(results, f) * kSlotBytes);
}

// The value `at` bytes into the table.
[[gnu::always_inline]] inline Lanes ValueAt(const ValueTable& values, std::uint16_t at) {
  return *reinterpret_cast<const Lanes*>(reinterpret_cast<const std::byte*>(values.data()) + at);
}

// Function f of the expression, into its result slot.
[[gnu::always_inline]] inline void ApplyFunction(const Expression& e, std::size_t f, const NodeOffsets& offset,
                                                 std::size_t results, ValueTable& values) {
  const std::uint16_t* arguments = offset.data() + e.firstArgument[f];
  values[ResultSlot(results, f)] = Apply(PolynomialOf(e.nodes[e.functionNode[f]]), ValueAt(values, arguments[0]),
                                         ValueAt(values, arguments[1]), ValueAt(values, arguments[2]));
}

[[gnu::always_inline]] inline TruthTable RootValue(const NodeOffsets& offset, const ValueTable& values) {
  const Lanes root = ValueAt(values, offset[0]);
  return TruthTable{root[0], root[1]};
}

[[gnu::always_inline]] inline TruthTable EvaluateBreadthFirst(const Expression& e, ValueTable& values) {
  NodeOffsets offset;
  OffsetsOf(e, kFirstResults, offset);
  for (std::size_t f = e.functionCount; f-- > 0;) ApplyFunction(e, f, offset, kFirstResults, values);
  return RootValue(offset, values);
}

// Two expressions of as many functions, function by function: two chains of
// dependent operations to overlap, and one end of the loop to predict.
[[gnu::always_inline]] inline void EvaluatePair(const Expression& a, const Expression& b, ValueTable& values,
                                                TruthTable& first, TruthTable& second) {
  NodeOffsets offsetA, offsetB;
  OffsetsOf(a, kFirstResults, offsetA);
  OffsetsOf(b, kSecondResults, offsetB);
  for (std::size_t f = a.functionCount; f-- > 0;) {
    ApplyFunction(a, f, offsetA, kFirstResults, values);
    ApplyFunction(b, f, offsetB, kSecondResults, values);
  }
  first = RootValue(offsetA, values);
  second = RootValue(offsetB, values);
}

[[gnu::always_inline]] inline TruthTable Evaluate(const Expression& e, const CellValues& cells, ValueTable& values) {
  return e.capped ? EvaluateWired(e, cells) : EvaluateBreadthFirst(e, values);
}

[[gnu::always_inline]] inline TruthTable Link(const Polynomial& linking, TruthTable x, TruthTable y) {
  const Lanes joined = Apply(linking, Lanes{x.low, x.high}, Lanes{y.low, y.high}, Lanes{});
  return TruthTable{joined[0], joined[1]};
}

// What the loop over individuals reads and writes.
struct Individuals {
  std::span<const Expression> expressions;
  std::size_t genes;
  const Polynomial& join;
  std::span<char> marks;
  std::span<TruthTable> responses;
  std::span<TruthTable> geneTables;
  const Inheritance& inherited;
};

// All 64 bytes compared at once, those past the last node masked off: no call
// and no branch on where the nodes end.
using NodeBytes = std::int8_t __attribute__((vector_size(32)));
static_assert(kMaxGeneLength == 2 * sizeof(NodeBytes));

[[gnu::always_inline]] inline bool SameNodes(const Expression& a, const Expression& b) {
  const NodeBytes lane = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                          16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
  const auto count = static_cast<std::int8_t>(a.nodeCount);
  NodeBytes differ{};
  for (std::size_t half = 0; half < 2; ++half) {
    NodeBytes x, y;
    std::memcpy(&x, a.nodes.data() + half * sizeof x, sizeof x);
    std::memcpy(&y, b.nodes.data() + half * sizeof y, sizeof y);
    differ |= (x ^ y) & (lane + static_cast<std::int8_t>(half * sizeof x) < count);
  }
  std::array<std::uint64_t, 4> words;
  std::memcpy(words.data(), &differ, sizeof differ);
  return (words[0] | words[1] | words[2] | words[3] | (a.nodeCount ^ b.nodeCount) | (a.capped ^ b.capped) |
          (a.head ^ b.head)) == 0;
}

// The genes `ordered` names, in that order. Neighbours mostly have as many
// functions: they go in fours where they can, then in pairs.
template <auto evaluatePair, auto evaluateTwoPairs>
[[gnu::always_inline]] inline void EvaluateOrdered(std::span<const std::uint16_t> ordered,
                                                   std::span<const Expression> expressions,
                                                   std::span<TruthTable> geneTables, const CellValues& cells,
                                                   ValueTable& values) {
  const std::size_t count = ordered.size();
  for (std::size_t k = 0; k < count;) {
    if (k + 3 < count) {
      const std::array<const Expression*, 4> four = {&expressions[ordered[k]], &expressions[ordered[k + 1]],
                                                     &expressions[ordered[k + 2]], &expressions[ordered[k + 3]]};
      // In order of their counts of functions: the first and the last agree
      // only when all four do.
      if (four[0]->functionCount == four[3]->functionCount &&
          !(four[0]->capped | four[1]->capped | four[2]->capped | four[3]->capped)) {
        const std::array<TruthTable*, 4> tables = {&geneTables[ordered[k]], &geneTables[ordered[k + 1]],
                                                   &geneTables[ordered[k + 2]], &geneTables[ordered[k + 3]]};
        evaluateTwoPairs(four, values, tables);
        k += 4;
        continue;
      }
    }
    const Expression& a = expressions[ordered[k]];
    if (k + 1 < count) {
      const Expression& b = expressions[ordered[k + 1]];
      if (a.functionCount == b.functionCount && !a.capped && !b.capped) {
        evaluatePair(a, b, values, geneTables[ordered[k]], geneTables[ordered[k + 1]]);
        k += 2;
        continue;
      }
    }
    geneTables[ordered[k]] = Evaluate(a, cells, values);
    ++k;
  }
}

// Compiled twice, the same code but for how pairs of genes are evaluated: with
// AVX2 the operations take three operands and the polynomial's rows are read
// straight into them, and a pair of genes shares one 256-bit register, fewer
// instructions for the same results. Genes of up to FunctionsWithin(16) and
// FunctionsWithin(32) functions may take pair evaluations of their own.
//
// In three sweeps, so that nothing branches on what a gene turns out to be
// (rejected, inherited or new), which follows no pattern: every gene takes its
// parent's table and, unless it was expressed the same or is rejected, joins
// the list to evaluate; the list is evaluated; the genes' tables are joined.
template <auto sameNodes, auto evaluatePair, auto evaluateTwoPairs, auto evaluatePairWithin32,
          auto evaluateTwoPairsWithin32, auto evaluatePairWithin16, auto evaluateTwoPairsWithin16>
[[gnu::always_inline]] inline void EvaluateIndividuals(const Individuals& all, const CellValues& cells,
                                                       ValueTable& values) {
  // Copies, not references: a store of a table or a mark could otherwise
  // change a span for all the compiler knows, which would be read again after
  // every one.
  const std::span<const Expression> expressions = all.expressions, parentExpressions = all.inherited.expressions;
  const std::span<const std::int32_t> parents = all.inherited.parents;
  const std::span<const TruthTable> parentTables = all.inherited.geneTables;
  const std::span<TruthTable> geneTables = all.geneTables, responses = all.responses;
  const std::span<char> marks = all.marks;
  const std::size_t genes = all.genes, count = expressions.size();
  std::array<std::uint16_t, static_cast<std::size_t>(kMaxPopulationSize) * kMaxGenes> pending;
  std::size_t pendingCount = 0;
  // Individual by individual, so that the parent is looked up once for all
  // its genes.
  if (parents.empty()) {
    for (std::size_t j = 0; j < count; ++j) {
      pending[pendingCount] = static_cast<std::uint16_t>(j);
      pendingCount += HasRoot(expressions[j]);
    }
  } else {
    for (std::size_t j = 0, individual = 0; j < count; ++individual) {
      const std::int32_t parent = parents[individual];
      const std::size_t from = parent == kNoParent ? 0 : static_cast<std::size_t>(parent) * genes;
      for (std::size_t gene = 0; gene < genes; ++gene, ++j) {
        const Expression& expression = expressions[j];
        const bool taken = parent != kNoParent && sameNodes(expression, parentExpressions[from + gene]);
        geneTables[j] = parentTables[from + gene];
        pending[pendingCount] = static_cast<std::uint16_t>(j);
        pendingCount += HasRoot(expression) && !taken;
      }
    }
  }
  // By their count of functions, so that the loop over functions runs as
  // often for one gene as for the one before, and its end is predicted: a
  // counting sort, first[c] becoming where the genes of c functions begin,
  // then where they end.
  constexpr std::size_t kCounts = std::tuple_size_v<decltype(Expression::functionNode)> + 1;
  std::array<std::uint16_t, kCounts + 1> first{};
  for (std::size_t k = 0; k < pendingCount; ++k) ++first[expressions[pending[k]].functionCount + 1u];
  for (std::size_t c = 1; c <= kCounts; ++c) first[c] += first[c - 1];
  std::array<std::uint16_t, static_cast<std::size_t>(kMaxPopulationSize) * kMaxGenes> ordered;
  for (std::size_t k = 0; k < pendingCount; ++k) ordered[first[expressions[pending[k]].functionCount]++] = pending[k];
  const std::span<const std::uint16_t> sorted(ordered.data(), pendingCount);
  const std::size_t within16 = first[FunctionsWithin(16)], within32 = first[FunctionsWithin(32)];
  EvaluateOrdered<evaluatePairWithin16, evaluateTwoPairsWithin16>(sorted.first(within16), expressions, geneTables,
                                                                  cells, values);
  EvaluateOrdered<evaluatePairWithin32, evaluateTwoPairsWithin32>(sorted.subspan(within16, within32 - within16),
                                                                  expressions, geneTables, cells, values);
  EvaluateOrdered<evaluatePair, evaluateTwoPairs>(sorted.subspan(within32), expressions, geneTables, cells, values);
  for (std::size_t i = 0; i < count / genes; ++i) {
    const bool valid = HasRoot(expressions[i * genes]);
    marks[i] = valid ? kValidMark : kRejectedMark;
    TruthTable joined = geneTables[i * genes];
    for (std::size_t g = 1; g < genes; ++g) joined = Link(all.join, joined, geneTables[i * genes + g]);
    responses[i] = valid ? joined : responses[i];
  }
}

// The population's genes evaluated by `evaluateIndividuals`, one of the
// instances of EvaluateIndividuals below built for a processor.
template <auto evaluateIndividuals>
[[gnu::always_inline]] inline void EvaluateGenesWith(const GenesToEvaluate& genes) {
  const CellValues cells = CellValuesOf(genes.columns);
  // On a cache line: a pair's two results go in one 32-byte store.
  alignas(64) ValueTable values;
  LoadCells(genes.columns, values);
  const Individuals all{genes.expressions, genes.genes,    PolynomialOf(genes.linking), genes.marks, genes.responses,
                        genes.geneTables,  genes.inherited};
  evaluateIndividuals(all, cells, values);
}

}  // namespace
}  // namespace gep
