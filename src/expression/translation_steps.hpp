// The steps of translation that its implementations share, each built into
// every implementation's file on its own (an anonymous namespace), so that
// none of the code built for AVX2 is shared with the portable path. Internal
// to src/expression: TranslateChromosomes picks an implementation by the
// kernel table.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <span>

#include "base/rules.hpp"
#include "expression/translation.hpp"
#include "expression/wide_level.hpp"
#include "genome/alphabet.hpp"

namespace gep {

// The genes of one head one after another, one per expression; compiled for
// every head a variant may have, kMinHeadLength..kMaxHeadLength, each table
// indexed by head - kMinHeadLength.
using GenesTranslation = void (*)(std::span<const char>, int, std::span<Expression>);
inline constexpr std::size_t kHeadCount = kMaxHeadLength - kMinHeadLength + 1;

// 32 symbols at a time.
void TranslateGenesAvx2(std::span<const char> symbols, int head, std::span<Expression> expressions);

// One copy for all the implementations.
namespace translation {

// Bit k is set for the cell of column k (c u a u 1 u 3 set c, u, a, 1, 3).
inline constexpr std::array<std::uint8_t, 256> kCellFlags = [] {
  std::array<std::uint8_t, 256> flags{};
  for (int k = 0; k < kCellCount; ++k)
    flags[static_cast<unsigned char>(kCellLetters[k])] = static_cast<std::uint8_t>(1u << k);
  return flags;
}();

}  // namespace translation

namespace {

using namespace translation;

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

// Every path ends in one of these two. A regular reading, without the cap,
// keeps what it read.
inline void FinishRegular(int nodeCount, int functions, std::uint8_t terminals, Expression& expression) {
  expression.nodeCount = static_cast<std::uint8_t>(nodeCount);
  expression.functionCount = static_cast<std::uint8_t>(functions);
  expression.capped = false;
  expression.terminalFlags = terminals;
}

// One that is not regular, or has a level too wide, is read level by level.
// Rare: out of line, so that it takes none of the common path's registers.
[[gnu::noinline, gnu::cold]] void FinishIrregular(std::span<const char> chromosome, Expression& expression) {
  const int nodeCount = ReadLevels(chromosome, expression.head).nodeCount;
  std::uint8_t terminals = 0;
  for (int i = 0; i < nodeCount; ++i) terminals |= kCellFlags[static_cast<unsigned char>(chromosome[i])];
  expression.nodeCount = static_cast<std::uint8_t>(nodeCount);
  expression.functionCount = 0;
  expression.capped = true;
  expression.terminalFlags = terminals;
}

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
  if (regular && MayHaveWideLevel(head, ternaries)) regular = !ReadLevels(chromosome, head).capped;
  if (!regular) return FinishIrregular(chromosome, expression);
  FinishRegular(p, functions, terminals, expression);
}

}  // namespace
}  // namespace gep
