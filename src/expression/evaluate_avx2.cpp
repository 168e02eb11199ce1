// Evaluation with AVX2. Built for it on x86-64 only; elsewhere the kernel
// table never picks it.
#include <cstdlib>

#include "expression/evaluate_steps.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

#include "base/byte_prefix_sums_avx2.hpp"

namespace gep {
namespace {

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

__attribute__((target("avx2"))) void EvaluateIndividualsAvx2(const Individuals& all, const CellValues& cells,
                                                             ValueTable& values) {
  EvaluateIndividuals<SameNodesAvx2, EvaluatePairAvx2<kMaxGeneLength>, EvaluateTwoPairsAvx2<kMaxGeneLength>,
                      EvaluatePairAvx2<32>, EvaluateTwoPairsAvx2<32>, EvaluatePairAvx2<16>, EvaluateTwoPairsAvx2<16>>(
      all, cells, values);
}

}  // namespace

void EvaluateGenesAvx2(const GenesToEvaluate& genes) { EvaluateGenesWith<EvaluateIndividualsAvx2>(genes); }

}  // namespace gep

#else

namespace gep {

void EvaluateGenesAvx2(const GenesToEvaluate&) { std::abort(); }

}  // namespace gep

#endif
