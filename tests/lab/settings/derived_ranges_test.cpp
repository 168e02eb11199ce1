/*
 * Tests DeriveRanges, which derives from Settings the gene lengths, level sizes, scaling factors
 * and the inclusive DrawRange each random draw uses, along with SamplerModulus, MostLeaves and
 * ValidateDerivedRanges. The classic settings are pinned to fixed numbers. Sweeps over every
 * allowed head, population and function count show that each range stays non-empty and within one
 * sampler. Translate is an independent breadth-first model of gene translation, used to show that
 * head+1 levels of 26 slots hold every expression.
 */
#include "lab/settings/derived_ranges.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

TEST(DerivedRanges, ClassicSettingsGiveTheClassicNumbers) {
  const DerivedRanges d = DeriveRanges(Settings{});
  // Head 15 with arity up to 3 gives a tail of 15·2+1 = 31 and a gene of 46; 100 individuals give
  // 4600 positions, and 16 levels of 26 slots give 416.
  EXPECT_EQ(d.headLength, 15);
  EXPECT_EQ(d.tailLength, 31);
  EXPECT_EQ(d.geneLength, 46);
  EXPECT_EQ(d.functionCount, 24);
  EXPECT_EQ(d.terminalCount, 7);
  EXPECT_EQ(d.symbolCount, 31);
  EXPECT_EQ(d.populationPositions, 4600);
  EXPECT_EQ(d.levels, 16);
  EXPECT_EQ(d.levelWidth, 26);
  EXPECT_EQ(d.levelSlots, 416);
  // Bit for bit: the totals multiply by this factor.
  EXPECT_EQ(d.meanFitnessFactor, 0.01);
  EXPECT_EQ(d.successRateFactor, 0.01);
  EXPECT_EQ(d.rouletteScale, 1000.0);
  // Roots draw only the function codes 1..24; head positions draw any of the 31 symbol codes, and
  // tail positions only the 7 terminal codes 25..31.
  EXPECT_EQ(d.rootCode, (DrawRange{1, 24}));
  EXPECT_EQ(d.headCode, (DrawRange{1, 31}));
  EXPECT_EQ(d.tailCode, (DrawRange{25, 31}));
  EXPECT_EQ(d.individual, (DrawRange{0, 99}));
  // From head 15 and gene 46: the root transposon start goes up to head−2 = 13, the IS source up
  // to 46−4 = 42, the IS site up to head−4 = 11, and the crossover point up to 45.
  EXPECT_EQ(d.rootStart, (DrawRange{1, 13}));
  EXPECT_EQ(d.isSource, (DrawRange{0, 42}));
  EXPECT_EQ(d.isSite, (DrawRange{1, 11}));
  EXPECT_EQ(d.transposonLengthIndex, (DrawRange{1, 3}));
  EXPECT_EQ(d.mutationPosition, (DrawRange{1, 4600}));
  // All 4600 positions fit one draw, so mutation draws a single position.
  EXPECT_FALSE(d.mutationSplitDraw);
  EXPECT_EQ(d.mutationHeadCode, (DrawRange{1, 31}));
  EXPECT_EQ(d.mutationTailCode, (DrawRange{25, 31}));
  EXPECT_EQ(d.crossoverPoint, (DrawRange{1, 45}));
  EXPECT_EQ(d.recombinationPairs, 25);
}

TEST(DerivedRanges, SamplerFollowsTheUpperEnd) {
  // The classic draws and the samplers they reduce by.
  const struct {
    int hi, modulus;
  } cases[] = {{0, 10},     {3, 10},     {9, 10},      {11, 100},      {42, 100},     {99, 100},
               {100, 1000}, {999, 1000}, {1000, 10000}, {4600, 10000}, {9999, 10000}, {10000, 0},
               {32767, 0},  {32768, 0},  {32769, -1}};
  // In these cases an upper end below 10 maps to 10, below 100 to 100, below 1000 to 1000, below
  // 10000 to 10000, up to 32768 to 0, and anything above that to -1.
  for (const auto& c : cases) EXPECT_EQ(SamplerModulus(c.hi), c.modulus) << "hi " << c.hi;
}

TEST(DerivedRanges, ShapeFollowsHeadPopulationAndFunctions) {
  Settings s;
  s.head = 5;
  s.population = 7;
  s.functions = "AON";
  s.runs = 8;
  s.recombinations = 6;
  s.isTranspositions = 7;
  s.rootTranspositions = 7;
  const DerivedRanges d = DeriveRanges(s);
  // Head 5 gives a tail of 11 and a gene of 16; 7 individuals give 112 positions, and 6 levels
  // give 156 slots.
  EXPECT_EQ(d.tailLength, 11);
  EXPECT_EQ(d.geneLength, 16);
  EXPECT_EQ(d.populationPositions, 112);
  EXPECT_EQ(d.levels, 6);
  EXPECT_EQ(d.levelSlots, 156);
  // The factors are 1/population and 1/runs (8 runs give 0.125), and the wheel is ten per
  // individual (7 give 70, the classic 100 give 1000).
  EXPECT_DOUBLE_EQ(d.meanFitnessFactor, 1.0 / 7);
  EXPECT_EQ(d.rouletteScale, 70.0);
  EXPECT_EQ(d.successRateFactor, 0.125);
  // Three functions take codes 1..3, and the seven terminals take codes 4..10.
  EXPECT_EQ(d.rootCode, (DrawRange{1, 3}));
  EXPECT_EQ(d.headCode, (DrawRange{1, 10}));
  EXPECT_EQ(d.tailCode, (DrawRange{4, 10}));
  EXPECT_EQ(d.individual, (DrawRange{0, 6}));
  EXPECT_EQ(d.rootStart, (DrawRange{1, 3}));
  EXPECT_EQ(d.isSource, (DrawRange{0, 12}));
  EXPECT_EQ(d.isSite, (DrawRange{1, 1}));
  EXPECT_EQ(d.mutationPosition, (DrawRange{1, 112}));
  EXPECT_EQ(d.crossoverPoint, (DrawRange{1, 15}));
  // Six recombinations give three pairs.
  EXPECT_EQ(d.recombinationPairs, 3);
}

// Where one draw can no longer reach every position of the population.
TEST(DerivedRanges, MutationSplitsItsDrawBeyondOneRawValue) {
  const struct {
    int population, head;
    bool split;
  } cases[] = {{100, 15, false}, {712, 15, false}, {713, 15, true}, {511, 21, false}, {512, 21, true},
               {1000, 21, true}};
  for (const auto& c : cases) {
    Settings s;
    s.population = c.population;
    s.head = c.head;
    const DerivedRanges d = DeriveRanges(s);
    SCOPED_TRACE(testing::Message() << "population " << c.population << " head " << c.head);
    EXPECT_EQ(d.mutationSplitDraw, c.split);
    // The draw splits once the positions exceed one raw draw: 712·46 = 32752 does not split but
    // 713·46 = 32798 does; at head 21, 511·64 = 32704 does not but 512·64 = 32768 does.
    EXPECT_EQ(d.mutationPosition.hi, c.population * (3 * c.head + 1));
    if (c.split) {
      // A split draw picks the individual first, then a position within its gene of 3·head+1
      // codes.
      EXPECT_EQ(d.mutationIndividual, (DrawRange{0, c.population - 1}));
      EXPECT_EQ(d.mutationGenePosition, (DrawRange{0, 3 * c.head}));
    }
  }
}

// Over every head, population and function count the settings allow: every
// range a variant draws from lies within one sampler, and the insertion site
// is the only range that can be empty, exactly for heads 3 and 4.
TEST(DerivedRanges, EveryAllowedShapeDrawsWithinTheSamplers) {
  // Covers every combination; the first failure reports and returns, so one broken shape does not
  // flood the output.
  for (int head = 3; head <= 21; ++head)
    for (int population = 2; population <= 1000; ++population)
      for (const int functions : {1, 2, 3, 24, 64}) {
        Settings s;
        s.head = head;
        s.population = population;
        s.functions = std::string(static_cast<std::size_t>(functions), 'M');
        const DerivedRanges d = DeriveRanges(s);
        std::vector<DrawRange> drawn = {d.rootCode,   d.headCode, d.tailCode,          d.individual,
                                        d.rootStart,  d.isSource, d.transposonLengthIndex,
                                        d.mutationHeadCode, d.mutationTailCode, d.crossoverPoint};
        if (d.mutationSplitDraw) {
          drawn.push_back(d.mutationIndividual);
          drawn.push_back(d.mutationGenePosition);
        } else {
          drawn.push_back(d.mutationPosition);
        }
        // The site is checked here only where it must be non-empty; heads 3 and 4 are checked
        // separately below.
        if (head >= 5) drawn.push_back(d.isSite);
        for (const DrawRange& r : drawn) {
          // A range passes when it starts at 0 or above, is non-empty, ends within one draw and
          // has a sampler for its upper end.
          if (r.lo >= 0 && !r.Empty() && r.hi <= kLargestSingleDraw && SamplerModulus(r.hi) != -1) continue;
          ADD_FAILURE() << "head " << head << " population " << population << " functions " << functions
                        << ": range " << r.lo << ".." << r.hi;
          return;
        }
        if (d.isSite.Empty() != (head < 5)) {
          ADD_FAILURE() << "site range " << d.isSite.lo << ".." << d.isSite.hi << " at head " << head;
          return;
        }
        // The wheel's last value stays within the draw of one sampler too.
        if (d.rouletteScale > kLargestSingleDraw) {
          ADD_FAILURE() << "wheel " << d.rouletteScale;
          return;
        }
      }
}

// The reasons the transposition ranges end where they do, for every head.
TEST(DerivedRanges, TransposonsStayWhereTheRulesPutThem) {
  // For example, at head 5 with a gene of 16, the last site is 1, the last source 12 and the last
  // root start 3.
  for (int head = 5; head <= 21; ++head) {
    Settings s;
    s.head = head;
    const DerivedRanges d = DeriveRanges(s);
    const int longest = 3;
    SCOPED_TRACE(head);
    // Insertion at the last site: the transposon ends two before the head's
    // end, so the old code at the site still follows it inside the head.
    EXPECT_EQ(d.isSite.hi + longest - 1, head - 2);
    // The longest transposon from the last source ends one before the gene's end.
    EXPECT_EQ(d.isSource.hi + longest - 1, d.geneLength - 2);
    // A root transposon found at the last examined position reaches the first tail code.
    EXPECT_EQ(d.rootStart.hi + longest - 1, head);
  }
}

// An independent model of the breadth-first translation, with the level limit
// of 26 nodes, and of the evaluator's child cursor.
int Arity(char c) {
  switch (c) {
    case 'N': return 1;
    case 'A': case 'O': case 'X': case 'D': case 'R': return 2;
    case 'I': case 'M': return 3;
    default: return 0;
  }
}

// levels holds each level's symbols, and terminals counts the leaves over all levels.
struct Translation {
  std::vector<std::string> levels;
  int terminals = 0;
  int lastChildSlot = -1;  // deepest slot the evaluator reads an argument from
};

Translation Translate(const std::string& gene) {
  Translation t;
  std::size_t p = 0;
  int width = 1;
  // Each level takes as many symbols as the previous level's arities add up to, capped at 26 and
  // at the gene's end, and the loop stops at a level without functions; for example, 'ANccc' gives
  // levels 'A', 'Nc' and 'c'.
  while (width > 0 && p < gene.size()) {
    std::string level;
    int next = 0;
    while (static_cast<int>(level.size()) < width && level.size() < 26 && p < gene.size()) {
      level += gene[p++];
      next += Arity(level.back());
    }
    t.levels.push_back(level);
    width = next;
  }
  for (std::size_t l = 0; l < t.levels.size(); ++l) {
    // The children of level l start at slot (l+1)·26, each function advances the cursor by its
    // arity, and terminals take no child slots.
    int cursor = static_cast<int>(l + 1) * 26;
    for (const char c : t.levels[l]) {
      if (Arity(c) == 0) {
        ++t.terminals;
        continue;
      }
      cursor += Arity(c);
      t.lastChildSlot = std::max(t.lastChildSlot, cursor - 1);
    }
  }
  return t;
}

TEST(DerivedRanges, HeadPlusOneLevelsHoldEveryExpression) {
  // The fixed seed makes the random genes the same on every run.
  std::mt19937 random(12345);
  const std::string symbols = "AONIXDRMcua13";
  const std::string terminals = "cua13";
  for (int head = 3; head <= 21; ++head) {
    Settings s;
    s.head = head;
    const DerivedRanges d = DeriveRanges(s);
    SCOPED_TRACE(head);
    const std::string tail(static_cast<std::size_t>(d.tailLength), 'c');
    // A chain of one-argument functions uses every level.
    EXPECT_EQ(Translate(std::string(static_cast<std::size_t>(head), 'N') + tail).levels.size(),
              static_cast<std::size_t>(d.levels));
    // An all-M head gives the widest levels and an all-A head the widest binary tree, and both
    // must fit.
    std::vector<std::string> genes = {std::string(static_cast<std::size_t>(head), 'M') + tail,
                                      std::string(static_cast<std::size_t>(head), 'A') + tail};
    for (int k = 0; k < 3000; ++k) {
      std::string gene;
      for (int i = 0; i < d.geneLength; ++i)
        gene += i < head ? symbols[random() % symbols.size()] : terminals[random() % terminals.size()];
      genes.push_back(gene);
    }
    for (const std::string& gene : genes) {
      const Translation t = Translate(gene);
      ASSERT_LE(t.levels.size(), static_cast<std::size_t>(d.levels)) << gene;
      // No argument slot the evaluator reads may lie beyond the level slots.
      ASSERT_LT(t.lastChildSlot, d.levelSlots) << gene;
    }
  }
}

TEST(DerivedRanges, MostLeavesIsWhatAHeadOfFunctionsExpresses) {
  for (int head = 3; head <= 7; ++head)
    for (const std::string letters : {"N", "A", "M", "NA", "AM"}) {
      const char widest = letters.back();
      // A head of the widest letter over 2·head+1 terminals; for example, head 3 gives 7 leaves
      // with M and 4 with A or NA.
      const std::string gene = std::string(static_cast<std::size_t>(head), widest) +
                               std::string(static_cast<std::size_t>(2 * head + 1), 'c');
      EXPECT_EQ(MostLeaves(head, letters), Translate(gene).terminals) << letters << " head " << head;
    }
}

TEST(DerivedRanges, RefusesCombinationsThatLeaveARuleWithoutValues) {
  const struct {
    int head;
    int isTranspositions;
    std::string functions;
    std::vector<std::string> expected;  // empty: accepted
  } cases[] = {
      {3, 10, "AAAOOONNNIIIXXXDDDRRRMMM", {"insertion-sequence transposition", "1..head-4", "head=3", "is_transpositions=0"}},
      {4, 1, "AAAOOONNNIIIXXXDDDRRRMMM", {"insertion-sequence transposition", "head=4"}},
      {3, 0, "AAAOOONNNIIIXXXDDDRRRMMM", {}},
      {4, 0, "AAAOOONNNIIIXXXDDDRRRMMM", {}},
      {5, 10, "AAAOOONNNIIIXXXDDDRRRMMM", {}},
      {21, 10, "N", {"terminal coverage", "head=21", "functions=N", "at most 1 terminals"}},
      {3, 0, "AON", {"terminal coverage", "head=3", "at most 4 terminals"}},
      {4, 0, "AON", {}},
      {3, 0, "NM", {}},
  };
  // Per the cases, heads 3 and 4 leave the insertion site empty, so any is_transpositions above 0
  // is refused while 0 is accepted; too few expressible leaves is refused as terminal coverage, as
  // with N alone (1 leaf) or AON at head 3 (4), whereas AON at head 4 and NM at head 3 pass.
  for (const auto& c : cases) {
    Settings s;
    s.head = c.head;
    s.isTranspositions = c.isTranspositions;
    s.functions = c.functions;
    SCOPED_TRACE(testing::Message() << "head " << c.head << " is " << c.isTranspositions << " " << c.functions);
    try {
      ValidateDerivedRanges(s);
      EXPECT_TRUE(c.expected.empty()) << "accepted";
    } catch (const LabError& e) {
      const std::string message = e.what();
      EXPECT_FALSE(c.expected.empty()) << message;
      // Each expected part only has to appear somewhere in the message; their order is not
      // checked.
      for (const std::string& part : c.expected) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace gep::lab
