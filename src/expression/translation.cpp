#include "expression/translation.hpp"

#include <array>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "expression/translation_steps.hpp"

namespace gep {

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
constexpr auto kTranslationOfHead = []<std::size_t... h>(std::index_sequence<h...>) {
  return std::array<GenesTranslation, sizeof...(h)>{&TranslateGenes<kMinHeadLength + static_cast<int>(h)>...};
}
(std::make_index_sequence<kHeadCount>{});

}  // namespace

// Every head has its own compiled translation, the classic one among them:
// kFixed only says which head the caller knows.
template <FixedLengths kFixed>
void TranslateChromosomes(std::span<const char> symbols, int head, PopulationGenes<Expression> population,
                          const Kernels& kernels) {
  assert(kFixed.head == 0 || kFixed.head == head);
  // Heads outside the settings' range have no compiled translation.
  if (head < kMinHeadLength || head > kMaxHeadLength) std::abort();
  assert(symbols.size() >= population.expressions.size() * static_cast<std::size_t>(GeneLength(head)));
  if (kernels.translation == KernelPath::kAvx2) return TranslateGenesAvx2(symbols, head, population.expressions);
  kTranslationOfHead[static_cast<std::size_t>(head - kMinHeadLength)](symbols, head, population.expressions);
}

template void TranslateChromosomes<kClassicLengths>(std::span<const char>, int, PopulationGenes<Expression>,
                                                    const Kernels&);
template void TranslateChromosomes<kClassicPopulation>(std::span<const char>, int, PopulationGenes<Expression>,
                                                       const Kernels&);
template void TranslateChromosomes<kClassicHead>(std::span<const char>, int, PopulationGenes<Expression>,
                                                 const Kernels&);
template void TranslateChromosomes<kAnyLengths>(std::span<const char>, int, PopulationGenes<Expression>,
                                                const Kernels&);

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

}  // namespace gep
