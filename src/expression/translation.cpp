#include "base/rules.hpp"
#include "expression/translation.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "genome/alphabet.hpp"

namespace gep {
namespace {

// Bit k is set for the cell of column k (c u a u 1 u 3 set c, u, a, 1, 3).
constexpr std::array<std::uint8_t, 256> kCellFlags = [] {
  std::array<std::uint8_t, 256> flags{};
  for (int k = 0; k < kCellCount; ++k)
    flags[static_cast<unsigned char>(kCellLetters[k])] = static_cast<std::uint8_t>(1u << k);
  return flags;
}();

}  // namespace

namespace {

// The reading level by level: each level takes as many symbols as the arities
// of the level above add up to, at most 26. The level count and the end of the
// gene bound it only for chromosomes that break the head/tail layout.
struct LevelReading {
  LevelSizes sizes{};
  int nodeCount = 0;
  bool capped = false;
};

LevelReading ReadLevels(std::span<const char> chromosome, int head) {
  LevelReading reading;
  const int length = static_cast<int>(chromosome.size());
  const int levels = LevelCount(head);
  int p = 0;
  int width = 1;
  for (int level = 0; level < levels; ++level) {
    if (width > kLevelWidth) reading.capped = true;
    const int end = std::min({p + width, p + kLevelWidth, length});
    reading.sizes[level] = static_cast<std::uint8_t>(end - p);
    int next = 0;
    for (; p < end; ++p) next += Arity(chromosome[p]);
    if (next == 0) break;
    width = next;
    if (p == length || level == levels - 1) {  // arguments left unplaced
      reading.capped = true;
      break;
    }
  }
  reading.nodeCount = p;
  return reading;
}

}  // namespace

namespace {

// kFixedHead is the head when it is known in advance, 0 otherwise. Known, the
// copy is inlined and the head's loop unrolled, which the classic is worth:
// this runs for every individual of every pass.
template <int kFixedHead>
void Translate(std::span<const char> chromosome, int anyHead, Expression& expression) {
  const int head = kFixedHead != 0 ? kFixedHead : anyHead;
  const int length = kFixedHead != 0 ? GeneLength(kFixedHead) : static_cast<int>(chromosome.size());
  std::memcpy(expression.nodes.data(), chromosome.data(), static_cast<std::size_t>(length));
  expression.length = static_cast<std::uint8_t>(length);
  expression.head = static_cast<std::uint8_t>(head);
  // Without the cap the levels just take the symbols one after the other until
  // every argument has its node: one pass, no level bookkeeping.
  int needed = 1;
  int functions = 0;
  int ternaries = 0;
  std::uint8_t terminals = 0;
  int p = 0;
  for (; p < needed && p < head; ++p) {
    const auto c = static_cast<unsigned char>(chromosome[p]);
    // Written for every node, kept only for functions.
    expression.functionNode[functions] = static_cast<std::uint8_t>(p);
    expression.firstArgument[functions] = static_cast<std::uint8_t>(needed);
    functions += kArity[c] != 0;
    ternaries += kArity[c] == 3;
    needed += kArity[c];
    terminals |= kCellFlags[c];
  }
  // Past the head only terminals stand, so the expression ends where the head
  // left it; a function there (a broken layout) takes the level-by-level way.
  bool regular = needed <= length;
  if (regular) {
    std::uint8_t arities = 0;
    for (; p < needed; ++p) {
      const auto c = static_cast<unsigned char>(chromosome[p]);
      arities |= kArity[c];
      terminals |= kCellFlags[c];
    }
    regular = arities == 0;
  }
  // A level of more than 26 nodes needs nine three-argument functions above it.
  if (regular && ternaries * 3 > kLevelWidth) regular = !ReadLevels(chromosome, head).capped;
  if (!regular) {
    p = ReadLevels(chromosome, head).nodeCount;
    terminals = 0;
    for (int i = 0; i < p; ++i) terminals |= kCellFlags[static_cast<unsigned char>(chromosome[i])];
  }
  expression.nodeCount = static_cast<std::uint8_t>(p);
  expression.functionCount = static_cast<std::uint8_t>(regular ? functions : 0);
  expression.capped = !regular;
  expression.terminalFlags = terminals;
}

}  // namespace

void TranslateChromosome(std::span<const char> chromosome, int head, Expression& expression) {
  Translate<0>(chromosome, head, expression);
}

namespace {

template <int kHead>
void TranslateGenes(std::span<const char> symbols, int head, std::span<Expression> expressions) {
  const auto length = static_cast<std::size_t>(GeneLength(head));
  for (std::size_t i = 0; i < expressions.size(); ++i)
    Translate<kHead>(symbols.subspan(i * length, length), head, expressions[i]);
}

// The translation compiled for every head a variant may have: a head not
// known when the pass was chosen (several genes, or a head other than the
// classic one) still gets the unrolled loop and the constant-length copy.
using GenesTranslation = void (*)(std::span<const char>, int, std::span<Expression>);
constexpr auto kTranslationOfHead = []<std::size_t... h>(std::index_sequence<h...>) {
  return std::array<GenesTranslation, sizeof...(h)>{&TranslateGenes<static_cast<int>(h)>...};
}(std::make_index_sequence<kMaxHeadLength + 1>{});

}  // namespace

template <FixedLengths kFixed>
void TranslateChromosomes(std::span<const char> symbols, int head, std::span<Expression> expressions) {
  assert(kFixed.head == 0 || kFixed.head == head);
  assert(head >= 0 && head <= kMaxHeadLength);
  if constexpr (kFixed.head != 0)
    TranslateGenes<kFixed.head>(symbols, head, expressions);
  else
    kTranslationOfHead[static_cast<std::size_t>(head)](symbols, head, expressions);
}

template void TranslateChromosomes<kClassicLengths>(std::span<const char>, int, std::span<Expression>);
template void TranslateChromosomes<kClassicPopulation>(std::span<const char>, int, std::span<Expression>);
template void TranslateChromosomes<kClassicHead>(std::span<const char>, int, std::span<Expression>);
template void TranslateChromosomes<kAnyLengths>(std::span<const char>, int, std::span<Expression>);

LevelSizes LevelSizesOf(const Expression& expression) {
  if (!HasRoot(expression)) return LevelSizes{};
  return ReadLevels(std::span(expression.nodes.data(), expression.length), expression.head).sizes;
}

char LevelSlot(const Expression& expression, int level, int slot) {
  const LevelSizes sizes = LevelSizesOf(expression);
  int begin = 0;
  for (int l = 0; l < level; ++l) begin += sizes[l];
  return slot < sizes[level] ? expression.nodes[begin + slot] : kEmptySlot;
}

void RejectExpression(Expression& expression) {
  expression.nodeCount = 0;
  expression.functionCount = 0;
}

}  // namespace gep
