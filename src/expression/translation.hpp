// The translation of every chromosome into its expression. The tree is read
// breadth-first into head + 1 levels (16 in the classic) of at most 26 slots,
// "#" for an empty slot; its nodes are always a prefix of the chromosome, level
// after level, so an expression is kept as that expressed prefix. The level
// sizes and the slot view below give the grid wherever it is wanted.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "base/kernel_choice.hpp"
#include "base/rules.hpp"
#include "base/shape.hpp"
#include "genome/fixed_lengths.hpp"
#include "gep.hpp"

namespace gep {

struct Expression {
  // The whole chromosome; the expressed nodes are nodes[0, nodeCount), breadth-first.
  std::array<char, kMaxGeneLength> nodes{};
  std::uint8_t length = 0;     // of the chromosome read
  std::uint8_t head = 0;       // its levels are head + 1
  std::uint8_t nodeCount = 0;  // 0 once rejected: every slot is then "#"
  // Read with the 26-slot cap (or cut short by the end of the gene or the last
  // level): its children are then not simply the next nodes in breadth-first order.
  bool capped = false;
  std::uint8_t terminalFlags = 0;  // bit k: the cell of column k occurs among the nodes
  // Unless capped: the functions in breadth-first order, each with the node of
  // its first argument (the others follow it). Only the head holds functions;
  // 32 entries leave the vector path room to write eight at a time.
  std::uint8_t functionCount = 0;
  std::array<std::uint8_t, 32> functionNode{};
  std::array<std::uint8_t, 32> firstArgument{};
};
static_assert(kMaxHeadLength + 8 <= 32);

constexpr int LevelsOf(const Expression& expression) { return LevelCount(expression.head); }

// The expressions of a population: every individual's genes in gene order,
// one individual after another. The count of genes travels with them, as the
// head travels with each expression. E is Expression or const Expression.
template <typename E>
struct PopulationGenes {
  std::span<E> expressions;
  std::size_t genes = 1;  // per individual

  // From anything that makes a span: an array, a vector, a span, another view's expressions.
  template <typename R>
  requires std::convertible_to<R&&, std::span<E>> PopulationGenes(
      R&& all, int genesPerIndividual)  // NOLINT: converts, as a span does
      : expressions(std::forward<R>(all)), genes(static_cast<std::size_t>(genesPerIndividual)) {}
  operator PopulationGenes<const E>() const requires(!std::is_const_v<E>) {
    return {expressions, static_cast<int>(genes)};
  }

  std::size_t Individuals() const { return expressions.size() / genes; }
  // The genes of one individual.
  std::span<E> Of(std::size_t individual) const { return expressions.subspan(individual * genes, genes); }
};

// The heads translation is compiled for: those the settings allow.
inline constexpr int kMinHeadLength = [] {
  for (const Setting& s : kSettings)
    if (s.name == "head") return s.lo;
  return 0;
}();
static_assert(kMinHeadLength >= 1 && kMinHeadLength <= kMaxHeadLength);

// The chromosome is read to its end, whatever the head.
void TranslateChromosome(std::span<const char> chromosome, int head, Expression& expression);
// `symbols` holds the chromosomes one after another, each its genes of this
// head, kMinHeadLength..kMaxHeadLength; kFixed.head, when set, is `head`.
// `kernels` names the implementation (one symbol at a time, or 32 at a time
// with AVX2); tests that compare the paths hand in others than the process's.
template <FixedLengths kFixed>
void TranslateChromosomes(std::span<const char> symbols, int head, PopulationGenes<Expression> population,
                          const Kernels& kernels = ChosenKernels());

using LevelSizes = std::array<std::uint8_t, kMaxLevels>;

// How many nodes each level holds; all zero for a rejected expression.
LevelSizes LevelSizesOf(const Expression& expression);

// The character in slot `slot` of level `level`, "#" when empty.
char LevelSlot(const Expression& expression, int level, int slot);

// Clears the grid unless `keep`, as the terminal coverage check does with a
// rejected expression; by selects, as which ones are rejected follows no pattern.
inline void RejectExpressionUnless(bool keep, Expression& expression) {
  expression.nodeCount = keep ? expression.nodeCount : std::uint8_t{0};
  expression.functionCount = keep ? expression.functionCount : std::uint8_t{0};
}

inline void RejectExpression(Expression& expression) { RejectExpressionUnless(false, expression); }

inline bool HasRoot(const Expression& expression) { return expression.nodeCount != 0; }

}  // namespace gep
