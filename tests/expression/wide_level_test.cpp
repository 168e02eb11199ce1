// Levels that need more than 26 nodes, at every head: the translation reads a
// gene level by level only when it may have one, so the "may" must never miss.
#include "expression/wide_level.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "expression/evaluate.hpp"
#include "expression/translation.hpp"
#include "fitness/fitness_cases.hpp"
#include "support/inspection.hpp"
#include "support/kernel_paths.hpp"
#include "support/literal_evaluator.hpp"

namespace gep {
namespace {

const std::array<FitnessCase, kCaseCount> kCases = MakeFitnessCaseTable(kClassicRule);
const CaseColumns kColumns = ColumnsOf(kCases);

constexpr char kFunctionOfArity[] = {'c', 'N', 'A', 'M'};

// The same bound found another way: position by position, every arity at
// every head position, the fewest three-argument functions before some level
// needs more than 26 nodes. Also returns the head's arities that reach it.
struct Fewest {
  int ternaries = kNoWideLevel;
  std::string arities;  // one digit per head position
};

class PositionSearch {
 public:
  explicit PositionSearch(int head) : head_(head) {}

  // `left` nodes of the current level still to read from `position` on, and
  // `next` arguments already asked of the level after it.
  Fewest From(int position, int left, int next) {
    if (next > kLevelWidth) return {0, ""};
    if (left == 0) return next == 0 ? Fewest{} : From(position, next, 0);
    if (position >= head_) return {};  // only terminals follow: no level grows any more
    const auto key = std::make_tuple(position, left, next);
    if (const auto found = memo_.find(key); found != memo_.end()) return found->second;
    Fewest best;
    for (int arity = 0; arity <= 3; ++arity) {
      Fewest rest = From(position + 1, left - 1, next + arity);
      if (rest.ternaries == kNoWideLevel) continue;
      rest.ternaries += arity == 3;
      if (rest.ternaries < best.ternaries) best = {rest.ternaries, static_cast<char>('0' + arity) + rest.arities};
    }
    memo_[key] = best;
    return best;
  }

 private:
  int head_;
  std::map<std::tuple<int, int, int>, Fewest> memo_;
};

std::string TailOf(int head) {
  std::string tail;
  for (int p = 0; p < TailLength(head); ++p) tail += "cua13b2"[p % 7];
  return tail;
}

// The gene's truth table as the documented reading gives it: 26 slots to a
// level, the argument from an empty slot reads 0.
TruthTable LiteralTable(std::string_view gene, int head) {
  const literal::IndividualResponses answers = literal::EvaluateGrid(literal::TranslateGene(gene, head), kCases);
  TruthTable table;
  for (int k = 0; k < kCaseCount; ++k)
    if (answers[static_cast<std::size_t>(k)] != 0) table.Set(k);
  return table;
}

bool LiteralHasWideLevel(std::string_view gene, int head) {
  const std::vector<char> grid = literal::TranslateGene(gene, head);
  const auto arity = [](char c) {
    return std::string_view("N").find(c) != std::string_view::npos       ? 1
           : std::string_view("AOXDR").find(c) != std::string_view::npos ? 2
           : std::string_view("IM").find(c) != std::string_view::npos    ? 3
                                                                         : 0;
  };
  for (std::size_t level = 0; level * kLevelWidth < grid.size(); ++level) {
    int next = 0;
    for (int slot = 0; slot < kLevelWidth; ++slot) next += arity(grid[level * kLevelWidth + slot]);
    if (next > kLevelWidth) return true;
  }
  return false;
}

// Each gene translated on every path, evaluated, and read by the literal model.
void ExpectLiteralReading(const std::vector<std::string>& genes, int head, const std::string& context) {
  std::string symbols;
  std::vector<TruthTable> tables;
  std::vector<bool> wide;
  for (const std::string& gene : genes) {
    symbols += gene;
    tables.push_back(LiteralTable(gene, head));
    wide.push_back(LiteralHasWideLevel(gene, head));
  }
  for (const test_support::KernelSet& path : test_support::KernelSets()) {
    std::vector<Expression> expressions(genes.size());
    TranslateChromosomes<kAnyLengths>(symbols, head, {expressions, 1}, path.kernels);
    for (std::size_t i = 0; i < genes.size(); ++i) {
      SCOPED_TRACE(context + ", " + path.name + ", gene " + genes[i]);
      EXPECT_EQ(expressions[i].capped, wide[i]);
      EXPECT_EQ(test_support::EvaluateExpression(expressions[i], kColumns), tables[i]);
    }
  }
}

int Ternaries(std::string_view gene) {
  return static_cast<int>(std::count_if(gene.begin(), gene.end(), [](char c) { return c == 'I' || c == 'M'; }));
}

TEST(WideLevel, TheFewestThreeArgumentFunctionsAreThoseThatAPositionByPositionSearchFinds) {
  for (int head = 1; head <= kMaxHeadLength; ++head) {
    const Fewest fewest = PositionSearch(head).From(0, 1, 0);
    EXPECT_EQ(kFewestTernariesForWideLevel[static_cast<std::size_t>(head)], fewest.ternaries) << "head " << head;
  }
  // Up to head 12 no level ever passes 26; the classic needs 12 of its 15.
  EXPECT_EQ(kFewestTernariesForWideLevel[12], kNoWideLevel);
  EXPECT_EQ(kFewestTernariesForWideLevel[kHeadLength], 12);
  EXPECT_EQ(kFewestTernariesForWideLevel[18], 8);
  EXPECT_EQ(kFewestTernariesForWideLevel[kMaxHeadLength], 5);
}

// The gene that reaches a wide level with the fewest three-argument functions
// is read level by level on every path, at every head that has one.
TEST(WideLevel, TheLeanestWideGeneOfEveryHeadIsReadLevelByLevel) {
  for (int head = 3; head <= kMaxHeadLength; ++head) {
    const Fewest fewest = PositionSearch(head).From(0, 1, 0);
    if (fewest.ternaries == kNoWideLevel) continue;
    std::string gene;
    for (const char arity : fewest.arities) gene += kFunctionOfArity[arity - '0'];
    gene.resize(static_cast<std::size_t>(head), 'c');
    gene += TailOf(head);
    ASSERT_TRUE(LiteralHasWideLevel(gene, head)) << gene;
    ExpectLiteralReading({gene}, head, "head " + std::to_string(head));
  }
}

// Eight three-argument functions at head 18: level 3 holds five of them and
// six of two arguments, 27 arguments in all.
TEST(WideLevel, AMixedLevelOfHead18ThatNeeds27Nodes) {
  const int head = 18;
  const std::string gene = std::string("RRAMMMRDMMODDAIDIM") + TailOf(head);
  ASSERT_EQ(Ternaries(gene), 8);
  ASSERT_TRUE(LiteralHasWideLevel(gene, head));
  ExpectLiteralReading({gene}, head, "head 18");
}

// Random genes of every head and of several genes to a chromosome, their
// heads drawn from functions of three and two arguments only, in proportions
// that make wide levels common, also those reached with fewer than nine
// three-argument functions. On every path against the literal reading.
TEST(WideLevel, RandomGenesOfEveryHeadAgreeWithTheLiteralReading) {
  std::mt19937 random(28);
  const std::vector<std::string_view> pools = {"IMIMIMAO", "IMAOIMAO", "IMMAOA", "IMAOXDR"};
  int wide = 0, wideWithFewTernaries = 0;
  for (int head = 3; head <= kMaxHeadLength; ++head)
    for (const std::string_view pool : pools)
      for (const int genesPerChromosome : {1, 2, 3, 10}) {
        std::vector<std::string> genes;
        for (int chromosome = 0; chromosome < 4; ++chromosome)
          for (int g = 0; g < genesPerChromosome; ++g) {
            std::string gene;
            for (int p = 0; p < head; ++p)
              gene += pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)];
            std::string tail = TailOf(head);
            std::shuffle(tail.begin(), tail.end(), random);
            gene += tail;
            const bool isWide = LiteralHasWideLevel(gene, head);
            wide += isWide;
            wideWithFewTernaries += isWide && Ternaries(gene) < 9;
            genes.push_back(gene);
          }
        ExpectLiteralReading(genes, head,
                             "head " + std::to_string(head) + ", " + std::to_string(genesPerChromosome) + " genes");
      }
  EXPECT_GT(wide, 150);
  EXPECT_GT(wideWithFewTernaries, 20);
}

}  // namespace
}  // namespace gep
