#include "expression/evaluate.hpp"
#include "base/rules.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "base/byte_prefix_sums.hpp"
#include "base/cpu_features.hpp"
#include "genome/alphabet.hpp"

namespace gep {
namespace {

// The node of every slot of the grid, kEmptyChild for "#"; then, for each
// parent level from the last but one (14 in the classic) up to 0, the
// cursors: every function takes the next slots of the level below,
// continuing into the level after it past slot 25.
void WireByCursors(const Expression& e, ChildWiring& children) {
  const LevelSizes sizes = LevelSizesOf(e);
  const int levels = LevelsOf(e);
  const int levelSlots = levels * kLevelWidth;
  std::array<std::uint8_t, kMaxLevels * kLevelWidth> slotNode;
  slotNode.fill(kEmptyChild);
  int begin = 0;
  for (int level = 0; level < levels; ++level) {
    for (int j = 0; j < sizes[level]; ++j) slotNode[level * kLevelWidth + j] = static_cast<std::uint8_t>(begin + j);
    begin += sizes[level];
  }
  const auto node = [&](int slot) { return slot < levelSlots ? slotNode[slot] : kEmptyChild; };
  for (int parentLevel = levels - 2; parentLevel >= 0; --parentLevel) {
    int parent = parentLevel * kLevelWidth;
    int child = parent + kLevelWidth;
    while (node(child) != kEmptyChild) {
      while (node(parent) != kEmptyChild && Arity(e.nodes[node(parent)]) == 0) ++parent;
      if (node(parent) == kEmptyChild) break;
      const std::uint8_t function = node(parent);
      const int arity = Arity(e.nodes[function]);
      for (int k = 0; k < arity; ++k) children[function][k] = node(child + k);
      child += arity;
      ++parent;
    }
  }
}

// Without a capped level the cursors give every function the next unread
// nodes in breadth-first order, as the translation recorded them.
void WireBreadthFirst(const Expression& e, ChildWiring& children) {
  for (int f = 0; f < e.functionCount; ++f) {
    const int node = e.functionNode[f];
    for (int k = 0; k < Arity(e.nodes[node]); ++k)
      children[node][k] = static_cast<std::uint8_t>(e.firstArgument[f] + k);
  }
}

// 128 cases in one vector register.
using Lanes = std::uint64_t __attribute__((vector_size(16)));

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

// Column by character: the cells' own, and kCellCount (a zero) for the rest.
constexpr std::array<std::uint8_t, 256> kCellOf = [] {
  std::array<std::uint8_t, 256> cell{};
  cell.fill(kCellCount);
  for (int k = 0; k < kCellCount; ++k) cell[static_cast<unsigned char>(kCellLetters[k])] = static_cast<std::uint8_t>(k);
  return cell;
}();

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

// Every function as its XOR of products from the symbol table. All of them
// then take the same branch-free path, with no jump on the symbol.
struct Polynomial {
  std::array<Lanes, 7> k;
  Lanes padding;  // a power of two in size: a row is found by a shift
};

// Indexed by character, so that a function's node leads to its polynomial in
// one look-up; every cell, and every character that is no symbol, computes 0.
const std::array<Polynomial, 256> kPolynomialOf = [] {
  std::array<Polynomial, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c)
    if (const std::size_t row = kSymbolRow[c]; row < kSymbols.size())
      for (int t = 0; t < 7; ++t) table[c].k[t] = kSymbols[row].operation[t] ? ~Lanes{} : Lanes{};
  return table;
}();

// Also over two expressions' values at once (PairLanes below), so it passes
// no vector by value: a function not built for AVX2 may not pass 256 bits.
template <typename V>
[[gnu::always_inline]] inline void ApplyPolynomial(const std::array<V, 7>& k, const V& x, const V& y, const V& z,
                                                   V& value) {
  value = k[0] ^ (x & (k[1] ^ (k[4] & y) ^ (k[5] & z))) ^ (y & (k[2] ^ (k[6] & z))) ^ (k[3] & z);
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

// Without AVX2, one pair after the other.
void EvaluateTwoPairs(std::span<const Expression* const, 4> e, ValueTable& values,
                      std::span<TruthTable* const, 4> table) {
  EvaluatePair(*e[0], *e[1], values, *table[0], *table[1]);
  EvaluatePair(*e[2], *e[3], values, *table[2], *table[3]);
}

#if defined(__x86_64__)
// With AVX2 the two expressions' values stand side by side in one register,
// the first in the low half: one operation of the polynomial serves both.
using PairLanes = std::uint64_t __attribute__((vector_size(32)));

struct PairPolynomial {
  std::array<PairLanes, 7> k;
  PairLanes padding;  // a power of two in size, as Polynomial
};

// The functions are told apart by the low four bits of their letters, which
// one byte shuffle turns into their order among the symbols' functions.
inline constexpr std::size_t kFunctionKinds = kSymbols.size() - kCellCount;
using NibbleTable = std::array<std::uint8_t, 16>;
inline constexpr NibbleTable kKindOfNibble = [] {
  NibbleTable kind{};
  for (std::size_t f = 0; f < kFunctionKinds; ++f)
    kind[static_cast<unsigned char>(kSymbols[kCellCount + f].letter) & 15u] = static_cast<std::uint8_t>(f);
  return kind;
}();
static_assert([] {
  std::array<bool, 16> taken{};
  for (std::size_t f = 0; f < kFunctionKinds; ++f) {
    const std::size_t nibble = static_cast<unsigned char>(kSymbols[kCellCount + f].letter) & 15u;
    if (taken[nibble] || kSymbols[kCellCount + f].arity == 0) return false;
    taken[nibble] = true;
  }
  return kFunctionKinds <= 16;
}());

// The letter of the function with these low four bits, 0 where none has them:
// a character is a function's letter when it is the one of its low bits.
inline constexpr NibbleTable kFunctionOfNibble = [] {
  NibbleTable letter{};
  for (std::size_t f = 0; f < kFunctionKinds; ++f) {
    const char c = kSymbols[kCellCount + f].letter;
    letter[static_cast<unsigned char>(c) & 15u] = static_cast<std::uint8_t>(c);
  }
  return letter;
}();

__attribute__((target("avx2"), always_inline)) inline __m256i BothHalves(const NibbleTable& table) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

// The in-lane part of InclusiveSums, for 16 bytes.
__attribute__((target("avx2"), always_inline)) inline __m128i InclusiveSums16(__m128i x) {
  x = _mm_add_epi8(x, _mm_slli_si128(x, 1));
  x = _mm_add_epi8(x, _mm_slli_si128(x, 2));
  x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
  return _mm_add_epi8(x, _mm_slli_si128(x, 8));
}

// OffsetsOf without a store per function. Functions stand in the first 32
// nodes, in the order of their nodes, so a function's index is the count of
// functions before its node. Nodes past the last one may be taken for
// functions whose results were never written: they are read only as the
// arguments a function ignores. An expression of at most
// FunctionsWithin(kNodes) functions reads no argument past the first kNodes
// offsets, and only those are written.
template <int kNodes>
__attribute__((target("avx2"), always_inline)) inline void OffsetsOfAvx2(const Expression& e, std::size_t results,
                                                                         NodeOffsets& offset) {
  static_assert(kMaxHeadLength <= 32 && kMaxGeneLength == 64);
  static_assert(kSlotBytes == 1 << 4 && ResultSlot(0, 1) * kSlotBytes == 1 << 5);
  static_assert(kNodes == 16 || kNodes == 32 || kNodes == kMaxGeneLength);
  const __m256i firstResult = _mm256_set1_epi16(static_cast<short>(results * kSlotBytes));
  if constexpr (kNodes == 16) {
    const __m128i nodes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e.nodes.data()));
    const __m128i function =
        _mm_cmpeq_epi8(_mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kFunctionOfNibble.data())),
                                        _mm_and_si128(nodes, _mm_set1_epi8(15))),
                       nodes);
    const __m128i index = _mm_add_epi8(InclusiveSums16(_mm_sub_epi8(_mm_setzero_si128(), function)), function);
    const __m256i cell = _mm256_slli_epi16(_mm256_cvtepu8_epi16(nodes), 4);
    const __m256i result = _mm256_add_epi16(firstResult, _mm256_slli_epi16(_mm256_cvtepu8_epi16(index), 5));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(offset.data()),
                        _mm256_blendv_epi8(cell, result, _mm256_cvtepi8_epi16(function)));
    return;
  }
  const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(e.nodes.data()));
  const __m256i function = _mm256_cmpeq_epi8(
      _mm256_shuffle_epi8(BothHalves(kFunctionOfNibble), _mm256_and_si256(head, _mm256_set1_epi8(15))), head);
  // The count of functions up to each node, less its own (a function is -1).
  const __m256i before = _mm256_add_epi8(InclusiveSums(_mm256_sub_epi8(_mm256_setzero_si256(), function)), function);
  for (int half = 0; half < 2; ++half) {
    const __m128i nodes = half == 0 ? _mm256_castsi256_si128(head) : _mm256_extracti128_si256(head, 1);
    const __m128i functions = half == 0 ? _mm256_castsi256_si128(function) : _mm256_extracti128_si256(function, 1);
    const __m128i index = half == 0 ? _mm256_castsi256_si128(before) : _mm256_extracti128_si256(before, 1);
    const __m256i cell = _mm256_slli_epi16(_mm256_cvtepu8_epi16(nodes), 4);
    const __m256i result = _mm256_add_epi16(firstResult, _mm256_slli_epi16(_mm256_cvtepu8_epi16(index), 5));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(offset.data() + 16 * half),
                        _mm256_blendv_epi8(cell, result, _mm256_cvtepi8_epi16(functions)));
  }
  if constexpr (kNodes == kMaxGeneLength) {
    // Only cells past the head.
    for (int quarter = 2; quarter < 4; ++quarter) {
      const __m128i nodes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e.nodes.data() + 16 * quarter));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(offset.data() + 16 * quarter),
                          _mm256_slli_epi16(_mm256_cvtepu8_epi16(nodes), 4));
    }
    offset[kMaxGeneLength] = offset[kMaxGeneLength + 1] = offset[kMaxGeneLength + 2] = 0;
  }
}

// By the kinds of the two functions, 16 x first + second.
const std::array<PairPolynomial, 16 * kFunctionKinds> kPairPolynomialOf = [] {
  std::array<PairPolynomial, 16 * kFunctionKinds> table{};
  for (std::size_t a = 0; a < kFunctionKinds; ++a)
    for (std::size_t b = 0; b < kFunctionKinds; ++b) {
      const Polynomial& low = PolynomialOf(kSymbols[kCellCount + a].letter);
      const Polynomial& high = PolynomialOf(kSymbols[kCellCount + b].letter);
      for (int t = 0; t < 7; ++t)
        table[16 * a + b].k[t] = PairLanes{low.k[t][0], low.k[t][1], high.k[t][0], high.k[t][1]};
    }
  return table;
}();

// The kind of every function of the expression, in function order: its node's
// letter picked out of the head by a shuffle (functions stand in the first 32
// nodes), then its low four bits by a second one. Past the last function the
// bytes mean nothing.
// Within the first 16 nodes the second shuffle is not needed.
template <int kNodes>
__attribute__((target("avx2"), always_inline)) inline __m256i FunctionKinds(const Expression& e) {
  static_assert(kMaxHeadLength <= 32 && kMaxFunctions == 32);
  const __m256i node = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(e.functionNode.data()));
  const __m256i low = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e.nodes.data())));
  if constexpr (kNodes == 16)
    return _mm256_shuffle_epi8(BothHalves(kKindOfNibble),
                               _mm256_and_si256(_mm256_shuffle_epi8(low, node), _mm256_set1_epi8(15)));
  const __m256i high =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e.nodes.data() + 16)));
  const __m256i letter = _mm256_blendv_epi8(_mm256_shuffle_epi8(low, node), _mm256_shuffle_epi8(high, node),
                                            _mm256_cmpgt_epi8(node, _mm256_set1_epi8(15)));
  return _mm256_shuffle_epi8(BothHalves(kKindOfNibble), _mm256_and_si256(letter, _mm256_set1_epi8(15)));
}

// The second value goes straight from memory into the high half.
__attribute__((target("avx2"), always_inline)) inline PairLanes Join(Lanes low, Lanes high) {
  return reinterpret_cast<PairLanes>(_mm256_inserti128_si256(_mm256_castsi128_si256(reinterpret_cast<__m128i>(low)),
                                                             reinterpret_cast<__m128i>(high), 1));
}

// What the loop over a pair's functions reads, but the values.
struct PairPlan {
  std::array<std::uint8_t, kMaxFunctions> row;  // of kPairPolynomialOf
  std::array<NodeOffsets, 2> offset;
};

template <int kNodes>
__attribute__((target("avx2"), always_inline)) inline void PlanPair(const Expression& a, const Expression& b,
                                                                    std::size_t results, PairPlan& plan) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(plan.row.data()),
                      _mm256_or_si256(_mm256_slli_epi16(FunctionKinds<kNodes>(a), 4), FunctionKinds<kNodes>(b)));
  OffsetsOfAvx2<kNodes>(a, results, plan.offset[0]);
  OffsetsOfAvx2<kNodes>(b, results + 1, plan.offset[1]);
}

// Function f of both expressions, into their result slots, which stand side
// by side: one store.
__attribute__((target("avx2"), always_inline)) inline void ApplyPairFunction(const Expression& a, const Expression& b,
                                                                             std::size_t f, const PairPlan& plan,
                                                                             std::size_t results, ValueTable& values) {
  const std::uint16_t* argumentsA = plan.offset[0].data() + a.firstArgument[f];
  const std::uint16_t* argumentsB = plan.offset[1].data() + b.firstArgument[f];
  const PairLanes x = Join(ValueAt(values, argumentsA[0]), ValueAt(values, argumentsB[0]));
  const PairLanes y = Join(ValueAt(values, argumentsA[1]), ValueAt(values, argumentsB[1]));
  const PairLanes z = Join(ValueAt(values, argumentsA[2]), ValueAt(values, argumentsB[2]));
  PairLanes result;
  ApplyPolynomial(kPairPolynomialOf[plan.row[f]].k, x, y, z, result);
  std::memcpy(&values[ResultSlot(results, f)], &result, sizeof result);
}

// Not forced inline: the loop over genes that calls it is declared for any
// processor, and is inlined into the function built for AVX2 only later.
template <int kNodes>
__attribute__((target("avx2"))) void EvaluatePairAvx2(const Expression& a, const Expression& b, ValueTable& values,
                                                      TruthTable& first, TruthTable& second) {
  PairPlan plan;
  PlanPair<kNodes>(a, b, kFirstResults, plan);
  for (std::size_t f = a.functionCount; f-- > 0;) ApplyPairFunction(a, b, f, plan, kFirstResults, values);
  first = RootValue(plan.offset[0], values);
  second = RootValue(plan.offset[1], values);
}

// Two pairs of as many functions: two chains of dependent operations to
// overlap, as one pair's values wait for its last results.
template <int kNodes>
__attribute__((target("avx2"))) void EvaluateTwoPairsAvx2(std::span<const Expression* const, 4> e, ValueTable& values,
                                                          std::span<TruthTable* const, 4> table) {
  PairPlan first, second;
  PlanPair<kNodes>(*e[0], *e[1], kFirstResults, first);
  PlanPair<kNodes>(*e[2], *e[3], kThirdResults, second);
  for (std::size_t f = e[0]->functionCount; f-- > 0;) {
    ApplyPairFunction(*e[0], *e[1], f, first, kFirstResults, values);
    ApplyPairFunction(*e[2], *e[3], f, second, kThirdResults, values);
  }
  *table[0] = RootValue(first.offset[0], values);
  *table[1] = RootValue(first.offset[1], values);
  *table[2] = RootValue(second.offset[0], values);
  *table[3] = RootValue(second.offset[1], values);
}
#endif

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

#if defined(__x86_64__)
// SameNodes with one test of the masked differences, and the three bytes of
// the header that matter in one load: head, nodeCount and capped follow
// length.
__attribute__((target("avx2"))) inline bool SameNodesAvx2(const Expression& a, const Expression& b) {
  static_assert(offsetof(Expression, head) == offsetof(Expression, length) + 1 &&
                offsetof(Expression, nodeCount) == offsetof(Expression, length) + 2 &&
                offsetof(Expression, capped) == offsetof(Expression, length) + 3);
  const auto* x = reinterpret_cast<const __m256i*>(a.nodes.data());
  const auto* y = reinterpret_cast<const __m256i*>(b.nodes.data());
  const __m256i count = _mm256_set1_epi8(static_cast<char>(a.nodeCount));
  const __m256i lane = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                        22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  const __m256i low =
      _mm256_and_si256(_mm256_xor_si256(_mm256_loadu_si256(x), _mm256_loadu_si256(y)), _mm256_cmpgt_epi8(count, lane));
  const __m256i high = _mm256_and_si256(_mm256_xor_si256(_mm256_loadu_si256(x + 1), _mm256_loadu_si256(y + 1)),
                                        _mm256_cmpgt_epi8(count, _mm256_add_epi8(lane, _mm256_set1_epi8(32))));
  std::uint32_t headerA, headerB;
  std::memcpy(&headerA, reinterpret_cast<const char*>(&a) + offsetof(Expression, length), sizeof headerA);
  std::memcpy(&headerB, reinterpret_cast<const char*>(&b) + offsetof(Expression, length), sizeof headerB);
  const __m256i differ = _mm256_or_si256(low, high);
  return _mm256_testz_si256(differ, differ) & (((headerA ^ headerB) >> 8) == 0);
}
#endif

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

void EvaluateIndividualsPortable(const Individuals& all, const CellValues& cells, ValueTable& values) {
  EvaluateIndividuals<SameNodes, EvaluatePair, EvaluateTwoPairs, EvaluatePair, EvaluateTwoPairs, EvaluatePair,
                      EvaluateTwoPairs>(all, cells, values);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void EvaluateIndividualsAvx2(const Individuals& all, const CellValues& cells,
                                                             ValueTable& values) {
  EvaluateIndividuals<SameNodesAvx2, EvaluatePairAvx2<kMaxGeneLength>, EvaluateTwoPairsAvx2<kMaxGeneLength>,
                      EvaluatePairAvx2<32>, EvaluateTwoPairsAvx2<32>, EvaluatePairAvx2<16>, EvaluateTwoPairsAvx2<16>>(
      all, cells, values);
}
#endif

}  // namespace

ChildWiring WireChildren(const Expression& e) {
  ChildWiring children;
  for (auto& c : children) c.fill(kEmptyChild);
  if (e.capped) WireByCursors(e, children);
  else WireBreadthFirst(e, children);
  return children;
}

Evaluation EvaluatePopulation(const Allocator& allocate, std::span<const Expression> expressions,
                              const CaseColumns& columns, std::span<char> marks, std::span<TruthTable> responses,
                              int genes, char linking, std::span<TruthTable> geneTables, const Inheritance& inherited) {
  const std::size_t individuals = expressions.size() / static_cast<std::size_t>(genes);
  auto table = AllocateTable<std::uint16_t>(allocate, HeapArray::Respostas, individuals * kCaseCount);
  if (!table) return {nullptr, HeapArray::Respostas};
  const CellValues cells = CellValuesOf(columns);
  ValueTable values;
  LoadCells(columns, values);
  // Callers that keep no gene tables still need room for them.
  std::vector<TruthTable> ownTables(geneTables.empty() ? expressions.size() : 0);
  const Individuals all{expressions,
                        static_cast<std::size_t>(genes),
                        PolynomialOf(linking),
                        marks,
                        responses,
                        geneTables.empty() ? std::span(ownTables) : geneTables,
                        inherited};
#if defined(__x86_64__)
  if (UsedCpuFeatures().avx2) EvaluateIndividualsAvx2(all, cells, values);
  else
#endif
    EvaluateIndividualsPortable(all, cells, values);
  return {std::move(table), std::nullopt};
}

bool SameExpressed(const Expression& a, const Expression& b) { return SameNodes(a, b); }

TruthTable LinkTruthTables(std::span<const TruthTable> genes, char linking) {
  TruthTable joined = genes.front();
  for (std::size_t g = 1; g < genes.size(); ++g) joined = Link(PolynomialOf(linking), joined, genes[g]);
  return joined;
}

}  // namespace gep
