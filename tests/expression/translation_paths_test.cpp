// The vector translation against the symbol-by-symbol one, on every head.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/symbols.hpp"
#include "expression/translation.hpp"
#include "genome/alphabet.hpp"
#include "support/kernel_paths.hpp"
#include "support/same_expression.hpp"

namespace gep {
namespace {

using test_support::ExpectSameExpression;

enum class Layout {
  kHeadAndTail,        // as the operators keep it: functions in the head only
  kThreeArgumentHead,  // mostly I and M: levels that reach the 26-slot cap
  kAnything,           // functions in the tail, characters that are no symbol
};

std::string GeneOf(Layout layout, int head, std::mt19937& random) {
  const std::string_view letters = "cbau123IMAOXDRN";
  const std::string_view terminals = "cbau123";
  const std::string_view strange = std::string_view("\0#\xE7\x7F\xFF \x80", 7);
  const auto pick = [&](std::string_view from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  std::string gene;
  for (int p = 0; p < GeneLength(head); ++p) {
    switch (layout) {
      case Layout::kHeadAndTail: gene += pick(p < head ? letters : terminals); break;
      case Layout::kThreeArgumentHead: gene += pick(p < head ? "IIIIIIIMMMMMMMAN" : terminals); break;
      case Layout::kAnything: gene += pick(p % 3 == 1 ? strange : letters); break;
    }
  }
  return gene;
}

TEST(TranslationPaths, TheVectorPathReadsEveryHeadAsTheSymbolLoopDoes) {
  std::mt19937 random(20);
  int capped = 0, uncapped = 0;
  for (const Layout layout : {Layout::kHeadAndTail, Layout::kThreeArgumentHead, Layout::kAnything})
    for (int head = kMinHeadLength; head <= kMaxHeadLength; ++head) {
      // Enough genes that most are read straight from the population and the
      // last ones, near its end, through a copy.
      std::string symbols;
      for (int gene = 0; gene < 40; ++gene) symbols += GeneOf(layout, head, random);
      std::vector<Expression> plain(40);
      TranslateChromosomes<kAnyLengths>(symbols, head, {plain, 1}, Kernels{});
      for (const auto& [path, kernels] : test_support::KernelSets()) {
        std::vector<Expression> vector(40);
        // Stale contents must not leak into the new expressions.
        for (Expression& e : vector) e.nodes.fill('I');
        TranslateChromosomes<kAnyLengths>(symbols, head, {vector, 1}, kernels);
        for (std::size_t i = 0; i < plain.size(); ++i)
          ExpectSameExpression(vector[i], plain[i],
                               path + ", layout " + std::to_string(static_cast<int>(layout)) + ", head " +
                                   std::to_string(head) + ", gene " + std::to_string(i));
      }
      for (const Expression& e : plain) {
        capped += e.capped;
        uncapped += !e.capped;
      }
    }
  // Both the fast reading and the level-by-level one it hands over to were met.
  EXPECT_GT(capped, 100);
  EXPECT_GT(uncapped, 100);
}

// The genes are read straight from the symbols while a whole load fits them,
// then through a copy: symbols that run past the last gene by any amount move
// that boundary, and the stale expressions must not show through either way.
TEST(TranslationPaths, TheVectorPathReadsGenesWhereverTheSymbolsEnd) {
  std::mt19937 random(21);
  for (const int head : {3, 4, 5, 7, 10, 15, 21})
    for (const std::size_t genes : {std::size_t{1}, std::size_t{2}, std::size_t{5}})
      for (const std::size_t beyond : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16},
                                       std::size_t{31}, std::size_t{32}, std::size_t{63}, std::size_t{64}}) {
        std::string symbols;
        for (std::size_t gene = 0; gene < genes; ++gene) symbols += GeneOf(Layout::kAnything, head, random);
        symbols += GeneOf(Layout::kHeadAndTail, kMaxHeadLength, random).substr(0, beyond);
        std::vector<Expression> plain(genes);
        TranslateChromosomes<kAnyLengths>(symbols, head, {plain, 1}, Kernels{});
        for (const auto& [path, kernels] : test_support::KernelSets()) {
          std::vector<Expression> vector(genes);
          for (Expression& e : vector) {
            e.nodes.fill('I');
            e.terminalFlags = 0xFF;
            e.capped = true;
          }
          TranslateChromosomes<kAnyLengths>(symbols, head, {vector, 1}, kernels);
          for (std::size_t i = 0; i < genes; ++i)
            ExpectSameExpression(vector[i], plain[i],
                                 path + ", head " + std::to_string(head) + ", " + std::to_string(beyond) +
                                     " beyond, gene " + std::to_string(i));
        }
      }
}

// Hand-picked classic genes at the edges of the 26-slot cap and of the layout.
TEST(TranslationPaths, TheVectorPathReadsTheCappedLevelsAsTheSymbolLoopDoes) {
  const std::vector<std::string> genes = {
      "IMIMIMIMIMIMIANcua13cua13cua13cua13cua13cua13c", "IMIMIMIMIMIMIMIcua13cua13cua13cua13cua13cua13c",
      "X1MMIIMIIIMIIIMcua13cua13cua13cua13cua13cua13c", "MMMMMMMMMMMAMNRcua13cua13cua13cua13cua13cua13c",
      "uAIMNOXDRAIMNOXcua13cua13cua13cua13cua13cua13c", "NNNNNNNNNNNNNNNa13ucua13cua13cua13cua13cua13cu",
      "AAAAAAAAAAAAAAAAcua13cua13cua13cua13cua13cua13"};  // a function in the tail
  std::string symbols;
  for (const std::string& gene : genes) symbols += gene;
  std::vector<Expression> plain(genes.size());
  TranslateChromosomes<kAnyLengths>(symbols, kHeadLength, {plain, 1}, Kernels{});
  for (const auto& [path, kernels] : test_support::KernelSets()) {
    // Through the classic head's entry too, which the classic pass takes.
    std::vector<Expression> vector(genes.size()), classic(genes.size());
    TranslateChromosomes<kAnyLengths>(symbols, kHeadLength, {vector, 1}, kernels);
    TranslateChromosomes<kClassicHead>(symbols, kHeadLength, {classic, 1}, kernels);
    for (std::size_t i = 0; i < genes.size(); ++i) {
      ExpectSameExpression(vector[i], plain[i], path + ", " + genes[i]);
      ExpectSameExpression(classic[i], plain[i], path + ", classic head, " + genes[i]);
    }
  }
  EXPECT_TRUE(plain[0].capped);
  EXPECT_TRUE(plain[6].capped);
  EXPECT_FALSE(plain[5].capped);
}

}  // namespace
}  // namespace gep

namespace gep {
namespace {

// Translation is compiled for the heads the settings allow, and no others:
// a head outside them stops the program rather than read past the tables.
TEST(TranslationPathsDeathTest, HeadsOutsideTheSettingsStopTheProgram) {
  EXPECT_EQ(kMinHeadLength, FindSetting("head")->lo);
  EXPECT_EQ(kMaxHeadLength, FindSetting("head")->hi);
  const std::string symbols(static_cast<std::size_t>(GeneLength(kMaxHeadLength + 1)), 'c');
  for (const int head : {0, 1, kMinHeadLength - 1, kMaxHeadLength + 1})
    for (const auto& [path, kernels] : test_support::KernelSets()) {
      std::vector<Expression> expressions(1);
      EXPECT_DEATH(TranslateChromosomes<kAnyLengths>(symbols, head, {expressions, 1}, kernels), "")
          << path << ", head " << head;
    }
}

}  // namespace
}  // namespace gep
