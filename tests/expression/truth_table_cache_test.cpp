#include "base/rules.hpp"
#include "expression/truth_table_cache.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "expression/evaluate.hpp"
#include "fitness/fitness_cases.hpp"
#include "support/literal_evaluator.hpp"

namespace gep {
namespace {

const std::array<FitnessCase, kCaseCount> kCases = MakeFitnessCaseTable();
const CaseColumns kColumns = ColumnsOf(kCases);

Expression ExpressionOf(std::string_view prefix, char fill) {
  Expression expression;
  TranslateChromosome(literal::ChromosomeFrom(prefix, fill), kHeadLength, expression);
  return expression;
}

// Responses of a whole population, plain and through `cache`, side by side.
void ExpectSameAnswers(const std::vector<Expression>& population, const CaseColumns& columns,
                       TruthTableCache& cache) {
  const std::size_t n = population.size();
  std::vector<char> plainMarks(n), cachedMarks(n);
  std::vector<TruthTable> plain(n), cached(n);
  ASSERT_FALSE(EvaluatePopulation(MallocAllocator, population, columns, plainMarks, plain).failedAllocation);
  ASSERT_FALSE(EvaluatePopulation(MallocAllocator, population, columns, cachedMarks, cached, 1, kDefaultLinking,
                                  &cache)
                   .failedAllocation);
  EXPECT_EQ(plainMarks, cachedMarks);
  for (std::size_t i = 0; i < n; ++i)
    if (plainMarks[i] == kValidMark) {
      EXPECT_EQ(plain[i], cached[i]) << "individual " << i;
    }
}

// The key is the expressed prefix: the unexpressed rest of the gene does not
// count, every expressed node does, the last one included.
TEST(ExpressedPrefix, IsTheExpressedNodesAlone) {
  struct Case {
    const char* a;
    char fillA;
    const char* b;
    char fillB;
    bool same;
  };
  const Case cases[] = {
      {"MAAcua13", '3', "MAAcua13", 'c', true},  // tails differ
      {"Acu", '3', "Acu", 'a', true},
      {"MAAcua1", '3', "MAAcua1", 'c', false},  // the tail completes the expression
      {"MAAcua13", '3', "MAAcua33", '3', false},
      {"Acu", '3', "Ac1", '3', false},
      {"NNc", 'c', "NNNc", 'c', false},  // one more node
      {"AAAAAAAcuauac13", '3', "AAAAAAAcuauac1u", '3', false},  // the last of 15 nodes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const ExpressedPrefix a = PrefixOf(ExpressionOf(c.a, c.fillA));
    const ExpressedPrefix b = PrefixOf(ExpressionOf(c.b, c.fillB));
    EXPECT_EQ(a.nodeCount == b.nodeCount && a.words == b.words, c.same);
    if (c.same) {
      EXPECT_EQ(a.hash, b.hash);
    }
    TruthTableCache cache(1);
    cache.Bind(kColumns);
    cache.Keep(a, TruthTable{1, 2});
    EXPECT_EQ(cache.Find(b).has_value(), c.same);
  }
}

// Every individual the same: all but the first come from the cache, and a
// second pass takes every one from it.
TEST(TruthTableCache, AnswersAPopulationOfOneIndividualAsThePlainPath) {
  for (const std::string_view prefix : {"MAAcua1", "IXuNc3a", "Ocu"}) {
    SCOPED_TRACE(prefix);
    const std::vector<Expression> population(kPopulationSize, ExpressionOf(prefix, '3'));
    TruthTableCache cache(population.size());
    ExpectSameAnswers(population, kColumns, cache);
    ExpectSameAnswers(population, kColumns, cache);
    EXPECT_TRUE(cache.Find(PrefixOf(population.front())).has_value());
  }
}

// Twelve three-argument functions put more than 26 nodes on level 3: the
// children are then not the next nodes, and such an expression is never kept.
TEST(TruthTableCache, KeepsNoCappedExpression) {
  const Expression capped = ExpressionOf("MIMMIMMIMMIMMIM", 'a');
  ASSERT_TRUE(capped.capped);
  const std::vector<Expression> population(4, capped);
  TruthTableCache cache(population.size());
  ExpectSameAnswers(population, kColumns, cache);
  EXPECT_FALSE(cache.Find(PrefixOf(capped)).has_value());
}

// Tables kept for one target are not answers for another.
TEST(TruthTableCache, ForgetsItsTablesWhenTheColumnsChange) {
  const std::vector<Expression> population = {ExpressionOf("MAAcua1", '3'), ExpressionOf("Xc3", 'u')};
  CaseColumns other = kColumns;
  std::swap(other[0], other[2]);  // c and a exchanged
  TruthTableCache cache(population.size());
  ExpectSameAnswers(population, kColumns, cache);
  ExpectSameAnswers(population, other, cache);
  ExpectSameAnswers(population, kColumns, cache);
}

// A small cache over many different expressions: entries are displaced all
// the time, and every answer still matches.
TEST(TruthTableCache, AnswersAsThePlainPathWhileEntriesAreDisplaced) {
  const std::string_view tops[] = {"A", "O", "X", "D", "R", "N", "I", "M"};
  const std::string_view leaves = "cua13";
  std::vector<Expression> population;
  for (const std::string_view top : tops)
    for (const char x : leaves)
      for (const char y : leaves) population.push_back(ExpressionOf(std::string(top) + x + y + "a", x));
  TruthTableCache cache(1);  // 64 slots for 200 expressions
  for (int round = 0; round < 3; ++round) ExpectSameAnswers(population, kColumns, cache);
}

}  // namespace
}  // namespace gep
