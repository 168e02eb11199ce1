// The compact levels and the bit-parallel evaluator against the literal
// grid-and-cursor oracle, on chromosomes of every shape the operators produce.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/rules.hpp"
#include "expression/evaluate.hpp"
#include "expression/terminal_coverage.hpp"
#include "genome/alphabet.hpp"
#include "support/classic_sizes.hpp"
#include "support/inspection.hpp"
#include "support/literal_evaluator.hpp"

namespace gep {
namespace {

using test_support::EvaluateExpression;
using test_support::RenderGrid;

const std::array<FitnessCase, kCaseCount> kCases = MakeFitnessCaseTable(kClassicRule);
const CaseColumns kColumns = ColumnsOf(kCases);

using Codes = std::array<Code, kGeneLength>;

// Head codes drawn from a pool; a biased pool reaches the deep and the wide
// shapes far more often than uniform codes do.
enum class Shape { Uniform, MostlyThreeArgument, MostlyNot, MostlyTerminal, ThreeArgumentOnly };

// Draws one head code for the given shape. Every shape except Uniform and ThreeArgumentOnly takes
// its pool three times in four, when the draw over 0..3 is not 0. ThreeArgumentOnly always takes
// its pool. Otherwise the code is uniform over every symbol.
Code HeadCode(std::mt19937& rng, Shape shape) {
  // Picks a uniformly chosen member of the list through its begin pointer.
  const auto pick = [&rng](std::initializer_list<Code> pool) {
    return pool.begin()[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(rng)];
  };
  const bool biased = std::uniform_int_distribution<int>(0, 3)(rng) != 0;
  switch (shape) {
    case Shape::ThreeArgumentOnly: return pick({10, 11, 12, 22, 23, 24});
    case Shape::MostlyThreeArgument:
      if (biased) return pick({10, 11, 12, 22, 23, 24});
      break;
    case Shape::MostlyNot:
      if (biased) return pick({7, 8, 9});
      break;
    case Shape::MostlyTerminal:
      if (biased) return pick({25, 26, 27, 28, 29, 30, 31});
      break;
    case Shape::Uniform: break;
  }
  // Reached by Uniform and by the biased shapes on their unbiased quarter of draws.
  return std::uniform_int_distribution<Code>(1, kSymbolCount)(rng);
}

// The head follows the shape. The tail draws only codes past kFunctionCount, the layout the
// operators keep.
Codes RandomCodes(std::mt19937& rng, Shape shape) {
  Codes codes;
  for (int p = 0; p < kHeadLength; ++p) codes[static_cast<std::size_t>(p)] = HeadCode(rng, shape);
  for (int p = kHeadLength; p < kGeneLength; ++p)
    codes[static_cast<std::size_t>(p)] = std::uniform_int_distribution<Code>(kFunctionCount + 1, kSymbolCount)(rng);
  return codes;
}

// Writes the individual's symbols into its own kGeneLength slice of the population, starting at
// individual * kGeneLength.
void Place(const Codes& codes, int individual, PopulationSymbols& symbols) {
  CodesToSymbols(codes, std::span<char>(symbols.data() + individual * kGeneLength, kGeneLength), FunctionTerminalSet);
}

std::string TextOf(const PopulationSymbols& symbols, int individual) {
  return std::string(symbols.begin() + individual * kGeneLength, symbols.begin() + (individual + 1) * kGeneLength);
}

// Compares grids as whole strings, so a mismatch prints both full grids.
std::string GridText(const char* grid) { return std::string(grid, grid + kLevelSlots); }

struct Agreement {
  int expressions = 0;  // compared one by one, valid or not
  int evaluated = 0;    // valid individuals compared in the population evaluation
};

// Runs both pipelines on one population and reports every disagreement with
// the chromosome that shows it.
Agreement CompareWithOracle(const PopulationSymbols& symbols) {
  // Both pipelines translate the same symbols. From here on, levels and grids must stay in step,
  // including through the coverage step that clears individuals in each.
  Agreement agreement;
  PopulationExpressions levels;
  // One gene per chromosome, as the {levels, 1} span says.
  TranslateChromosomes<kClassicLengths>(symbols, kHeadLength, {levels, 1});
  literal::PopulationGrids grids;
  literal::TranslatePopulation(symbols, grids);

  for (int i = 0; i < kPopulationSize; ++i) {
    const Expression& e = levels[static_cast<std::size_t>(i)];
    const char* grid = grids.data() + i * kLevelSlots;
    const auto rendered = RenderGrid(e);
    EXPECT_EQ(GridText(rendered.data()), GridText(grid)) << "translation of " << TextOf(symbols, i);
    // Checks LevelSlot against the oracle slot by slot. Setting level to kLevels before the break
    // ends both loops, so each individual reports at most one slot failure.
    for (int level = 0; level < kLevels; ++level)
      for (int slot = 0; slot < kLevelWidth; ++slot)
        if (LevelSlot(e, level, slot) != grid[level * kLevelWidth + slot]) {
          ADD_FAILURE() << "LevelSlot(" << level << ", " << slot << ") of " << TextOf(symbols, i);
          level = kLevels;
          break;
        }

    // Copies the oracle's slice into a Grid of its own, the type EvaluateIndividual takes.
    literal::Grid own;
    std::copy_n(grid, kLevelSlots, own.begin());
    const literal::IndividualResponses slow = literal::EvaluateIndividual(own, kCases);
    const TruthTable fast = EvaluateExpression(e, kColumns);
    // The oracle answers 0 or 1 per case. The first disagreeing case is reported, then the loop
    // stops.
    for (int k = 0; k < kCaseCount; ++k)
      if (fast.Bit(k) != (slow[static_cast<std::size_t>(k)] == 1)) {
        ADD_FAILURE() << "EvaluateExpression of " << TextOf(symbols, i) << " case " << k << ": " << fast.Bit(k)
                      << ", oracle " << slow[static_cast<std::size_t>(k)];
        break;
      }
    ++agreement.expressions;
  }

  // Passing true clears the rejected expressions in levels. CheckCoverage clears the oracle grids
  // the same way, so the renders are compared again afterwards. Coverage runs before population
  // evaluation so both evaluators see the same survivors.
  const CoverageResult coverage = CheckTerminalCoverage(MallocAllocator, {levels, 1}, kTerminalEntries, true);
  EXPECT_FALSE(coverage.failedAllocation);
  EXPECT_EQ(coverage.validCount, literal::CheckCoverage(grids));
  for (int i = 0; i < kPopulationSize; ++i)
    EXPECT_EQ(GridText(RenderGrid(levels[static_cast<std::size_t>(i)]).data()),
              GridText(grids.data() + i * kLevelSlots))
        << "coverage of " << TextOf(symbols, i);

  ValidityMarks marks;
  // Both mark arrays start as '?', so a slot neither evaluator writes still compares equal.
  marks.fill('?');
  ResponseTables responses{};
  const Evaluation evaluation =
      EvaluatePopulation(MallocAllocator, {levels, 1}, kColumns, marks, responses, kDefaultLinking);
  EXPECT_FALSE(evaluation.failedAllocation);
  // After a failed allocation the responses hold nothing to compare.
  if (evaluation.failedAllocation) return agreement;
  ValidityMarks oracleMarks;
  oracleMarks.fill('?');
  literal::PopulationResponses oracle{};
  literal::EvaluatePopulation(grids, kCases, oracleMarks, oracle);
  EXPECT_EQ(std::string(marks.begin(), marks.end()), std::string(oracleMarks.begin(), oracleMarks.end()));

  for (int i = 0; i < kPopulationSize; ++i) {
    // Only individuals the oracle marks valid have responses worth comparing. The oracle's table
    // is flat, with row i starting at i * kCaseCount.
    if (oracleMarks[static_cast<std::size_t>(i)] != kValidMark) continue;
    for (int k = 0; k < kCaseCount; ++k) {
      const auto at = static_cast<std::size_t>(i * kCaseCount + k);
      if (responses[static_cast<std::size_t>(i)].Bit(k) != (oracle[at] == 1)) {
        ADD_FAILURE() << "EvaluatePopulation of " << TextOf(symbols, i) << " case " << k << ": bit "
                      << responses[static_cast<std::size_t>(i)].Bit(k) << ", oracle " << oracle[at];
        break;
      }
    }
    ++agreement.evaluated;
  }
  return agreement;
}

// Individual i takes shape i % 5, so every population mixes all five shapes.
TEST(LiteralAgreement, RandomChromosomesOfEveryShape) {
  constexpr int kPopulations = 60;
  constexpr std::array kShapes = {Shape::Uniform, Shape::MostlyThreeArgument, Shape::MostlyNot, Shape::MostlyTerminal,
                                  Shape::ThreeArgumentOnly};
  // A fixed seed keeps failures reproducible.
  std::mt19937 rng(20240611);
  Agreement total;
  for (int n = 0; n < kPopulations; ++n) {
    PopulationSymbols symbols;
    for (int i = 0; i < kPopulationSize; ++i)
      Place(RandomCodes(rng, kShapes[static_cast<std::size_t>(i) % kShapes.size()]), i, symbols);
    const Agreement a = CompareWithOracle(symbols);
    total.expressions += a.expressions;
    total.evaluated += a.evaluated;
  }
  EXPECT_EQ(total.expressions, kPopulations * kPopulationSize);
  // Most random expressions hold all five terminals; far fewer would mean the
  // population comparison is not exercised.
  EXPECT_GT(total.evaluated, kPopulations * kPopulationSize / 3);
}

TEST(LiteralAgreement, FifteenNotHeads) {
  std::mt19937 rng(7);
  PopulationSymbols symbols;
  for (int i = 0; i < kPopulationSize; ++i) {
    Codes codes = RandomCodes(rng, Shape::Uniform);
    // Fills the whole head with codes 7, 8 or 9, the pool of the MostlyNot shape, chosen by the
    // individual's index.
    std::fill_n(codes.begin(), kHeadLength, 7 + i % 3);
    Place(codes, i, symbols);
  }
  const Agreement a = CompareWithOracle(symbols);
  EXPECT_EQ(a.expressions, kPopulationSize);
  EXPECT_EQ(a.evaluated, 0);  // a single terminal never covers all five
}

// Thirteen three-argument functions fill level 3 beyond 26 nodes; positions 13
// and 14 run through every code, so both-terminal pairs (the empty-slot
// argument) and every function pair below the capped level are all met.
TEST(LiteralAgreement, CappedLevelWithEveryPairAtPositions13And14) {
  // pair walks through all kSymbolCount² ordered code pairs across as many populations as it
  // takes. The modulo wraps the last population back to the start.
  std::mt19937 rng(13);
  int pair = 0;
  int bothTerminalsEvaluated = 0;
  while (pair < kSymbolCount * kSymbolCount) {
    PopulationSymbols symbols;
    std::array<bool, kPopulationSize> bothTerminals{};
    for (int i = 0; i < kPopulationSize; ++i, ++pair) {
      Codes codes = RandomCodes(rng, Shape::ThreeArgumentOnly);
      const int p = pair % (kSymbolCount * kSymbolCount);
      // Pair p sets position 13 to 1 + p / kSymbolCount and position 14 to 1 + p % kSymbolCount.
      // So p = 0 gives (1, 1) and p = kSymbolCount gives (2, 1).
      codes[13] = 1 + p / kSymbolCount;
      codes[14] = 1 + p % kSymbolCount;
      // Qualified to reach gep::Shape rather than the test's own Shape enum. It is
      // default-constructed as the classic shape.
      const gep::Shape classic;
      bothTerminals[static_cast<std::size_t>(i)] =
          IsTerminalCode(codes[13], classic) && IsTerminalCode(codes[14], classic);
      Place(codes, i, symbols);
    }
    const Agreement a = CompareWithOracle(symbols);
    EXPECT_EQ(a.expressions, kPopulationSize);
    // CompareWithOracle keeps its grids to itself, so the oracle runs again here. Its cleared
    // grids show which individuals survived coverage.
    literal::PopulationGrids grids;
    literal::TranslatePopulation(symbols, grids);
    literal::CheckCoverage(grids);
    // A grid whose first slot is not empty still has a root after coverage.
    for (int i = 0; i < kPopulationSize; ++i)
      if (bothTerminals[static_cast<std::size_t>(i)] && grids[static_cast<std::size_t>(i * kLevelSlots)] != kEmptySlot)
        ++bothTerminalsEvaluated;
  }
  // Asks that the both-terminal pairs reached population evaluation more than a few times, not
  // just translation.
  EXPECT_GT(bothTerminalsEvaluated, 10);
}

// The level below a level whose arities add up to more than 26, or -1.
int CappedLevel(const literal::Grid& grid) {
  for (int level = 0; level + 1 < kLevels; ++level) {
    int width = 0;
    for (int slot = 0; slot < kLevelWidth; ++slot) {
      switch (grid[static_cast<std::size_t>(level * kLevelWidth + slot)]) {
        case 'N': width += 1; break;
        case 'A':
        case 'O':
        case 'X':
        case 'D':
        case 'R': width += 2; break;
        case 'I':
        case 'M': width += 3; break;
        default: break;
      }
    }
    if (width > kLevelWidth) return level + 1;
  }
  return -1;
}

// Any top, then three-argument functions to the end of the head: the capped
// level can then be level 4 or deeper, not only level 3.
TEST(LiteralAgreement, CappedLevelsBelowEveryTop) {
  std::mt19937 rng(46);
  int cappedBelowLevelThree = 0;
  for (int n = 0; n < 20; ++n) {
    PopulationSymbols symbols;
    for (int i = 0; i < kPopulationSize; ++i) {
      Codes codes = RandomCodes(rng, Shape::ThreeArgumentOnly);
      // Between one and six leading positions take uniform codes, so the top can hold terminals or
      // narrow functions that push the capped level deeper.
      const int top = std::uniform_int_distribution<int>(1, 6)(rng);
      for (int p = 0; p < top; ++p) codes[static_cast<std::size_t>(p)] = HeadCode(rng, Shape::Uniform);
      Place(codes, i, symbols);
      if (CappedLevel(literal::TranslateChromosome(
              std::span<const char, kGeneLength>(symbols.data() + i * kGeneLength, kGeneLength))) > 3)
        ++cappedBelowLevelThree;
    }
    // Only the disagreements reported inside matter here, so the counts are dropped.
    CompareWithOracle(symbols);
  }
  EXPECT_GT(cappedBelowLevelThree, 50);
}

TEST(LiteralAgreement, HeadsOfThreeArgumentFunctionsOnly) {
  std::mt19937 rng(3);
  for (int n = 0; n < 3; ++n) {
    PopulationSymbols symbols;
    for (int i = 0; i < kPopulationSize; ++i) Place(RandomCodes(rng, Shape::ThreeArgumentOnly), i, symbols);
    const Agreement a = CompareWithOracle(symbols);
    // Heads of three-argument functions alone spread wide enough that most individuals hold all
    // five terminals.
    EXPECT_GT(a.evaluated, kPopulationSize / 2);
  }
}

}  // namespace
}  // namespace gep
