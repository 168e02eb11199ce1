// Translation with AVX2 (and POPCNT). Built for it on x86-64 only; elsewhere
// the kernel table never picks it.
#include <cstdlib>

#include "expression/translation_steps.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

#include <utility>

#include "base/byte_prefix_sums_avx2.hpp"
#include "base/pack_lanes.hpp"

namespace gep {
namespace {

// What the vector path reads of a character, in one byte: 0x80 | arity for a
// function, the cell's bit for a cell, 0 for anything else.
inline constexpr std::uint8_t kFunctionClass = 0x80;
constexpr std::array<std::uint8_t, 256> kSymbolClass = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c)
    classes[c] = kArity[c] != 0 ? static_cast<std::uint8_t>(kFunctionClass | kArity[c]) : kCellFlags[c];
  return classes;
}();
static_assert(
    kCellCount < 8 &&
        [] {
          for (int c = 0x80; c < 256; ++c)
            if (kSymbolClass[c] != 0) return false;
          for (const std::uint8_t arity : kArity)
            if (arity > 3) return false;
          return true;
        }(),
    "the vector path looks characters up by their high nibble 0..7 and keeps an arity in two bits");

// kSymbolClass by one byte shuffle. A character's slot is its low nibble plus
// an offset chosen for its high nibble, modulo 16, so that no two characters
// with a class share a slot; a second shuffle gives each slot's character, and
// any other character, on a slot not its own, gets class 0.
struct SlotTables {
  alignas(16) std::array<std::uint8_t, 16> offsetOfHigh{};
  alignas(16) std::array<std::uint8_t, 16> classOfSlot{};
  alignas(16) std::array<std::uint8_t, 16> characterOfSlot{};
  bool found = false;
};

// The offsets, high nibble by high nibble, backtracking where a slot is taken.
constexpr bool PlaceFrom(int high, SlotTables& tables, const std::array<bool, 16>& taken) {
  if (high == 8) return true;
  for (int offset = 0; offset < 16; ++offset) {
    SlotTables placed = tables;
    placed.offsetOfHigh[high] = static_cast<std::uint8_t>(offset);
    std::array<bool, 16> next = taken;
    bool fits = true;
    for (int low = 0; low < 16 && fits; ++low) {
      const int c = high * 16 + low;
      if (kSymbolClass[c] == 0) continue;
      const int slot = (low + offset) & 15;
      fits = !next[slot];
      next[slot] = true;
      placed.classOfSlot[slot] = kSymbolClass[c];
      placed.characterOfSlot[slot] = static_cast<std::uint8_t>(c);
    }
    if (fits && PlaceFrom(high + 1, placed, next)) {
      tables = placed;
      return true;
    }
  }
  return false;
}

constexpr SlotTables kSlotTables = [] {
  SlotTables tables;
  tables.found = PlaceFrom(0, tables, std::array<bool, 16>{});
  return tables;
}();
static_assert(kSlotTables.found, "the characters with a class need a slot each among 16");

__attribute__((target("avx2"))) inline __m256i Broadcast16(const std::array<std::uint8_t, 16>& bytes) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes.data())));
}

__attribute__((target("avx2"))) inline __m256i ClassesOf(__m256i characters) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i low = _mm256_and_si256(characters, nibble);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(characters, 4), nibble);
  const __m256i slot =
      _mm256_and_si256(_mm256_add_epi8(low, _mm256_shuffle_epi8(Broadcast16(kSlotTables.offsetOfHigh), high)), nibble);
  const __m256i own =
      _mm256_cmpeq_epi8(_mm256_shuffle_epi8(Broadcast16(kSlotTables.characterOfSlot), slot), characters);
  return _mm256_and_si256(own, _mm256_shuffle_epi8(Broadcast16(kSlotTables.classOfSlot), slot));
}

// Lanes 8 * chunk .. 8 * chunk + 7 of x in the low half of the result.
__attribute__((target("avx2"))) inline __m128i EightLanes(__m256i x, int chunk) {
  const __m128i half = chunk < 2 ? _mm256_castsi256_si128(x) : _mm256_extracti128_si256(x, 1);
  return chunk % 2 == 0 ? half : _mm_srli_si128(half, 8);
}

// Whether a level of a regular reading holds more than 26 nodes: each level is
// as wide as the arities of the level above add up to, read off the running
// sums of the arities over the head (`sum[k]` for nodes 0..k, k < head; the
// nodes past the head add nothing).
bool HasWideLevel(const std::array<std::uint8_t, 32>& sum, int head, int nodeCount) {
  const auto arities = [&](int nodes) {
    return nodes == 0 ? 0 : sum[static_cast<std::size_t>(std::min(nodes, head) - 1)];
  };
  for (int begin = 0, width = 1; begin < nodeCount && width > 0;) {
    if (width > kLevelWidth) return true;
    const int next = arities(begin + width) - arities(begin);
    begin += width;
    width = next;
  }
  return false;
}

// For n below 64.
constexpr std::uint64_t LowBits(int n) { return (std::uint64_t{1} << n) - 1; }

// A head known when compiling whose gene fits 32 symbols: the upper 32 of the
// 64 bytes are never read.
constexpr bool FitsOneHalf(int fixedHead) { return fixedHead != 0 && GeneLength(fixedHead) <= 32; }

// The running sums of the arities, over the head only (past it they are 0 and
// nothing reads their sums): a head known to fit the lower 16 bytes needs no
// carry into the upper half, one of at most 8 bytes only three steps.
template <int kFixedHead>
__attribute__((target("avx2"), always_inline)) inline __m256i HeadSums(__m256i arity) {
  if constexpr (kFixedHead == 0 || kFixedHead > 16) return InclusiveSums(arity);
  __m256i x = _mm256_add_epi8(arity, _mm256_slli_si256(arity, 1));
  x = _mm256_add_epi8(x, _mm256_slli_si256(x, 2));
  x = _mm256_add_epi8(x, _mm256_slli_si256(x, 4));
  if constexpr (kFixedHead > 8) x = _mm256_add_epi8(x, _mm256_slli_si256(x, 8));
  return x;
}

// The arities of the whole head, the last of its running sums.
template <int kFixedHead>
__attribute__((target("avx2"), always_inline)) inline int HeadArities(__m256i sums, int head) {
  if constexpr (kFixedHead != 0) {
    return static_cast<std::uint8_t>(_mm256_extract_epi8(sums, kFixedHead - 1));
  } else {
    alignas(32) std::array<std::uint8_t, 32> sum;
    _mm256_store_si256(reinterpret_cast<__m256i*>(sum.data()), sums);
    return sum[static_cast<std::size_t>(head - 1)];
  }
}

// kLowHalf: only the lower 16 bytes may be set.
template <bool kLowHalf>
__attribute__((target("avx2"), always_inline)) inline std::uint8_t OrOfBytes(__m256i x) {
  __m128i y = _mm256_castsi256_si128(x);
  if constexpr (!kLowHalf) y = _mm_or_si128(y, _mm256_extracti128_si256(x, 1));
  y = _mm_or_si128(y, _mm_srli_si128(y, 8));
  y = _mm_or_si128(y, _mm_srli_si128(y, 4));
  y = _mm_or_si128(y, _mm_srli_si128(y, 2));
  y = _mm_or_si128(y, _mm_srli_si128(y, 1));
  return static_cast<std::uint8_t>(_mm_cvtsi128_si32(y));
}

// The reading of Translate, 32 symbols at a time and without a branch on them:
// the expression ends at the first head node p whose arities up to it add up to
// p, or else takes as many tail nodes as the head's arities leave open.
// `first` and `second` are the gene's 64 bytes (only 32 for a gene that fits them).
template <int kFixedHead>
__attribute__((target("avx2,popcnt"), always_inline)) inline void TranslateGeneVector(std::span<const char> gene,
                                                                                      __m256i first, __m256i second,
                                                                                      Expression& expression) {
  const int head = kFixedHead != 0 ? kFixedHead : static_cast<int>(gene.size() - 1) / 3;
  const int length = GeneLength(head);
  constexpr bool kOneHalf = FitsOneHalf(kFixedHead);
  const __m256i lane = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                        22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  const __m256i inHead = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(head)), lane);
  expression.length = static_cast<std::uint8_t>(length);
  expression.head = static_cast<std::uint8_t>(head);

  const __m256i classes = ClassesOf(first);
  const __m256i laterClasses = kOneHalf ? _mm256_setzero_si256() : ClassesOf(second);
  const __m256i functions = _mm256_cmpgt_epi8(_mm256_setzero_si256(), classes);  // the class's top bit
  const __m256i laterFunctions = _mm256_cmpgt_epi8(_mm256_setzero_si256(), laterClasses);
  const __m256i arity =
      _mm256_and_si256(_mm256_and_si256(classes, _mm256_set1_epi8(3)), _mm256_and_si256(functions, inHead));
  const __m256i sums = HeadSums<kFixedHead>(arity);
  const auto ends =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(sums, lane), inHead)));
  // The head's arities add up to at least p at an end p, so the lower of the
  // two is the end, where there is one.
  const int needed = std::countr_zero(ends | std::uint64_t{1} << HeadArities<kFixedHead>(sums, head)) + 1;
  // Three arguments at most: the tail completes any head.
  assert(needed <= length);

  const __m256i count = _mm256_set1_epi8(static_cast<char>(needed));
  const __m256i read = _mm256_cmpgt_epi8(count, lane);
  const __m256i laterRead =
      kOneHalf ? _mm256_setzero_si256() : _mm256_cmpgt_epi8(count, _mm256_add_epi8(lane, _mm256_set1_epi8(32)));
  const std::uint64_t readFunctions =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(functions, read))) |
      static_cast<std::uint64_t>(
          static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(laterFunctions, laterRead))))
          << 32;
  // Past the head only terminals may stand.
  bool regular = readFunctions >> head == 0;
  if constexpr (kFixedHead == 0 || HeadMayHaveWideLevel(kFixedHead)) {
    const auto ternaries = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(arity, _mm256_set1_epi8(3)), read)));
    if (regular && MayHaveWideLevel(head, std::popcount(ternaries))) {
      alignas(32) std::array<std::uint8_t, 32> sum;
      _mm256_store_si256(reinterpret_cast<__m256i*>(sum.data()), sums);
      regular = !HasWideLevel(sum, head, needed);
    }
  }
  // The expressed functions, packed in node order with their first arguments.
  const __m256i firstArguments = _mm256_add_epi8(_mm256_sub_epi8(sums, arity), _mm256_set1_epi8(1));
  const auto expressed = static_cast<std::uint32_t>(readFunctions) & static_cast<std::uint32_t>(LowBits(head));
  int packed = 0;
  for (int chunk = 0; chunk * 8 < head; ++chunk) {
    const auto bits = static_cast<std::uint8_t>(expressed >> (8 * chunk));
    const __m128i order = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPackLanes[bits].data()));
    const __m128i nodes = _mm_add_epi8(_mm_set1_epi8(static_cast<char>(8 * chunk)), order);
    const __m128i arguments = _mm_shuffle_epi8(EightLanes(firstArguments, chunk), order);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(expression.functionNode.data() + packed), nodes);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(expression.firstArgument.data() + packed), arguments);
    packed += std::popcount(bits);
  }
  if (!regular) return FinishIrregular(gene, expression);
  const __m256i cells = _mm256_or_si256(_mm256_and_si256(_mm256_andnot_si256(functions, classes), read),
                                        _mm256_and_si256(_mm256_andnot_si256(laterFunctions, laterClasses), laterRead));
  FinishRegular(needed, packed, OrOfBytes < kFixedHead != 0 && GeneLength(kFixedHead) <= 16 > (cells), expression);
}

// The genes are read straight from the symbols while the loads stay within
// them, then through a copy.
template <int kFixedHead>
__attribute__((target("avx2,popcnt"))) void TranslateGenesVector(std::span<const char> symbols, int anyHead,
                                                                 std::span<Expression> expressions) {
  const int head = kFixedHead != 0 ? kFixedHead : anyHead;
  const auto length = static_cast<std::size_t>(GeneLength(head));
  constexpr bool kOneHalf = FitsOneHalf(kFixedHead);
  constexpr std::size_t kReach = kOneHalf ? 32 : kMaxGeneLength;
  const std::size_t direct =
      symbols.size() < kReach ? 0 : std::min(expressions.size(), (symbols.size() - kReach) / length + 1);
  std::size_t i = 0;
  for (; i < direct; ++i) {
    const char* gene = symbols.data() + i * length;
    Expression& expression = expressions[i];
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(gene));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(expression.nodes.data()), first);
    __m256i second = _mm256_setzero_si256();
    if constexpr (!kOneHalf) {
      // The whole 64 bytes: those past the gene are never read.
      second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(gene + 32));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(expression.nodes.data() + 32), second);
    }
    TranslateGeneVector<kFixedHead>(std::span(gene, length), first, second, expression);
  }
  for (; i < expressions.size(); ++i) {
    const char* gene = symbols.data() + i * length;
    Expression& expression = expressions[i];
    std::memcpy(expression.nodes.data(), gene, length);
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(expression.nodes.data()));
    const __m256i second = kOneHalf
                               ? _mm256_setzero_si256()
                               : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(expression.nodes.data() + 32));
    TranslateGeneVector<kFixedHead>(std::span(gene, length), first, second, expression);
  }
}

constexpr auto kVectorTranslationOfHead = []<std::size_t... h>(std::index_sequence<h...>) {
  return std::array<GenesTranslation, sizeof...(h)>{&TranslateGenesVector<kMinHeadLength + static_cast<int>(h)>...};
}
(std::make_index_sequence<kHeadCount>{});

}  // namespace

void TranslateGenesAvx2(std::span<const char> symbols, int head, std::span<Expression> expressions) {
  kVectorTranslationOfHead[static_cast<std::size_t>(head - kMinHeadLength)](symbols, head, expressions);
}

}  // namespace gep

#else

namespace gep {

void TranslateGenesAvx2(std::span<const char>, int, std::span<Expression>) { std::abort(); }

}  // namespace gep

#endif
