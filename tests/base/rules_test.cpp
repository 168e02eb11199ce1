#include "base/rules.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/operator_settings.hpp"
#include "random/generator.hpp"
#include "random/shared_random_source.hpp"
#include "support/classic_sizes.hpp"
#include "support/literal_evaluator.hpp"

namespace gep {
namespace {

Shape WithFunctions(Shape shape, std::string_view functions) {
  SetFunctionEntries(shape, functions);
  return shape;
}

TEST(Rules, ClassicShapeGivesTheClassicNumbers) {
  const Shape s;
  EXPECT_EQ(s.head, 15);
  EXPECT_EQ(TailLength(s.head), 31);
  EXPECT_EQ(GeneLength(s.head), 46);
  EXPECT_EQ(s.functionCount, 24);
  EXPECT_EQ(kTerminalCount, 7);
  EXPECT_EQ(s.SymbolCount(), 31);
  EXPECT_EQ(PopulationPositions(s), 4600);
  EXPECT_EQ(LevelCount(s.head), 16);
  EXPECT_EQ(kLevelWidth, 26);
  EXPECT_EQ(kLevelSlots, 416);
  EXPECT_EQ(RouletteScale(s.population), 1000.0);
  EXPECT_EQ(RootCodes(s), (DrawRange{1, 24}));
  EXPECT_EQ(HeadCodes(s), (DrawRange{1, 31}));
  EXPECT_EQ(TailCodes(s), (DrawRange{25, 31}));
  EXPECT_EQ(RootTransposonStarts(s.head), (DrawRange{1, 13}));
  EXPECT_EQ(IsTransposonSources(s.head, 1), (DrawRange{0, 42}));
  EXPECT_EQ(IsTransposonSites(s.head), (DrawRange{1, 11}));
  EXPECT_EQ(TransposonLengthIndices(), (DrawRange{1, 3}));
  EXPECT_EQ(MutationPositions(s), (DrawRange{1, 4600}));
  EXPECT_FALSE(MutationPositionIsSplit(s));
  EXPECT_EQ(MutationCodes(0, s), (DrawRange{1, 31}));
  EXPECT_EQ(MutationCodes(s.head - 1, s), (DrawRange{1, 31}));
  EXPECT_EQ(MutationCodes(s.head, s), (DrawRange{25, 31}));
  EXPECT_EQ(CrossoverPoints(s.head, 1), (DrawRange{1, 45}));
}

// The modulus a draw reduces by follows its upper end alone: 10, 100, 1000 or
// 10000, then the unreduced raw value up to 32768; beyond it there is no draw
// and the previous value comes back.
TEST(Rules, SamplerFollowsTheUpperEnd) {
  const struct {
    int hi;
    std::optional<int> modulus;
  } cases[] = {{0, 10},       {3, 10},        {9, 10},        {11, 100},      {42, 100},
               {99, 100},     {100, 1000},    {999, 1000},    {1000, 10000},  {4600, 10000},
               {9999, 10000}, {10000, 32768}, {32767, 32768}, {32768, 32768}, {32769, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "hi " << c.hi);
    std::uint32_t state = 77u;
    SharedRandomSource random(state);
    std::uint32_t model = state;
    const int value = random.Uniform(0, c.hi, -5);
    if (!c.modulus) {
      EXPECT_EQ(value, -5);
      EXPECT_EQ(state, 77u);
      continue;
    }
    int reduced = 0;
    do {
      model = Advance(model);
      reduced = static_cast<int>(RawValue(model)) % *c.modulus;
    } while (reduced > c.hi);
    EXPECT_EQ(value, reduced);
    EXPECT_EQ(state, model);
  }
}

TEST(Rules, ShapeFollowsHeadPopulationAndFunctions) {
  Shape s = WithFunctions({}, "AON");
  s.head = 5;
  s.population = 7;
  EXPECT_EQ(TailLength(s.head), 11);
  EXPECT_EQ(GeneLength(s.head), 16);
  EXPECT_EQ(PopulationPositions(s), 112);
  EXPECT_EQ(LevelCount(s.head), 6);
  EXPECT_EQ(LevelCount(s.head) * kLevelWidth, 156);
  EXPECT_EQ(RouletteScale(s.population), 70.0);
  EXPECT_EQ(RootCodes(s), (DrawRange{1, 3}));
  EXPECT_EQ(HeadCodes(s), (DrawRange{1, 10}));
  EXPECT_EQ(TailCodes(s), (DrawRange{4, 10}));
  EXPECT_EQ(RootTransposonStarts(s.head), (DrawRange{1, 3}));
  EXPECT_EQ(IsTransposonSources(s.head, 1), (DrawRange{0, 12}));
  EXPECT_EQ(IsTransposonSites(s.head), (DrawRange{1, 1}));
  EXPECT_EQ(MutationPositions(s), (DrawRange{1, 112}));
  EXPECT_EQ(MutationCodes(s.head, s), (DrawRange{4, 10}));
  EXPECT_EQ(CrossoverPoints(s.head, 1), (DrawRange{1, 15}));
}

// Three genes of head 5: 48 positions, a gene starting every 16.
TEST(Rules, SeveralGenesGiveRangesOverTheWholeChromosome) {
  Shape s;
  s.head = 5;
  s.genes = 3;
  EXPECT_EQ(ChromosomeLength(s), 48);
  EXPECT_EQ(GeneStart(2, s.head), 32);
  EXPECT_EQ(PopulationPositions(s), 4800);
  EXPECT_EQ(GeneIndices(s.genes), (DrawRange{0, 2}));
  EXPECT_EQ(TransposedGenes(s.genes), (DrawRange{1, 2}));
  EXPECT_EQ(RootTransposonStarts(s.head), (DrawRange{1, 3}));
  EXPECT_EQ(IsTransposonSources(s.head, s.genes), (DrawRange{0, 44}));
  EXPECT_EQ(IsTransposonSites(s.head), (DrawRange{1, 1}));
  EXPECT_EQ(MutationPositions(s), (DrawRange{1, 4800}));
  EXPECT_EQ(MutationPositionsInChromosome(s), (DrawRange{0, 47}));
  EXPECT_EQ(CrossoverPoints(s.head, s.genes), (DrawRange{1, 47}));
  // The rate per position counts every gene's positions.
  s.mutationRate = 50000000;  // 0.05
  SetCountsFromRates(s);
  EXPECT_EQ(s.mutations, 240);
  // One gene gives back the classic numbers.
  const Shape classic;
  EXPECT_EQ(ChromosomeLength(classic), 46);
  EXPECT_EQ(GeneIndices(classic.genes), (DrawRange{0, 0}));
}

// Where one draw can no longer reach every position of the population.
TEST(Rules, MutationSplitsItsDrawBeyondOneRawValue) {
  const struct {
    int population, head;
    bool split;
  } cases[] = {{100, 15, false}, {712, 15, false}, {713, 15, true},
               {511, 21, false}, {512, 21, true},  {1000, 21, true}};
  for (const auto& c : cases) {
    Shape s;
    s.population = c.population;
    s.head = c.head;
    SCOPED_TRACE(testing::Message() << "population " << c.population << " head " << c.head);
    EXPECT_EQ(MutationPositionIsSplit(s), c.split);
    EXPECT_EQ(MutationPositions(s).hi, c.population * (3 * c.head + 1));
  }
}

// Over every head, population, number of genes and function count the
// settings allow: every range a variant draws from lies within one sampler,
// and the insertion site is the only range that can be empty, exactly for
// heads 3 and 4, and the genes gene transposition moves, for one gene.
TEST(Rules, EveryAllowedShapeDrawsWithinTheSamplers) {
  for (int head = 3; head <= kMaxHeadLength; ++head)
    for (int population = 2; population <= kMaxPopulationSize; ++population)
      for (int genes = 1; genes <= kMaxGenes; ++genes)
        for (const int functions : {1, 2, 3, 24, 64}) {
          Shape s = WithFunctions({}, std::string(static_cast<std::size_t>(functions), 'M'));
          s.head = head;
          s.population = population;
          s.genes = genes;
          // The individuals the transpositions, recombinations and a split
          // mutation draw, and a split mutation's position in the chromosome.
          std::vector<DrawRange> drawn = {RootCodes(s),
                                          HeadCodes(s),
                                          TailCodes(s),
                                          {0, population - 1},
                                          RootTransposonStarts(head),
                                          IsTransposonSources(head, genes),
                                          TransposonLengthIndices(),
                                          MutationCodes(0, s),
                                          MutationCodes(head, s),
                                          CrossoverPoints(head, genes),
                                          GeneIndices(genes)};
          if (MutationPositionIsSplit(s)) drawn.push_back(MutationPositionsInChromosome(s));
          else drawn.push_back(MutationPositions(s));
          if (head >= 5) drawn.push_back(IsTransposonSites(head));
          if (genes >= 2) drawn.push_back(TransposedGenes(genes));
          for (const DrawRange& r : drawn) {
            if (r.lo >= 0 && !r.Empty() && r.hi <= kLargestSingleDraw) continue;
            ADD_FAILURE() << "head " << head << " population " << population << " genes " << genes << " functions "
                          << functions << ": range " << r.lo << ".." << r.hi;
            return;
          }
          if (TransposedGenes(genes).Empty() != (genes == 1)) {
            ADD_FAILURE() << "gene transposition range at " << genes << " genes";
            return;
          }
          if (IsTransposonSites(head).Empty() != (head < 5)) {
            ADD_FAILURE() << "site range at head " << head;
            return;
          }
          // The wheel's last value stays within the draw of one sampler too.
          if (RouletteScale(population) > kLargestSingleDraw) {
            ADD_FAILURE() << "wheel " << RouletteScale(population);
            return;
          }
        }
}

// The reasons the transposition ranges end where they do, for every head.
TEST(Rules, TransposonsStayWhereTheRulesPutThem) {
  for (int head = 5; head <= kMaxHeadLength; ++head) {
    const int longest = IsTransposonLengths.back();
    SCOPED_TRACE(head);
    // Insertion at the last site: the transposon ends two before the head's
    // end, so the old code at the site still follows it inside the head.
    EXPECT_EQ(IsTransposonSites(head).hi + longest - 1, head - 2);
    // The longest transposon from the last source ends one before the gene's end.
    EXPECT_EQ(IsTransposonSources(head, 1).hi + longest - 1, GeneLength(head) - 2);
    // A root transposon found at the last examined position reaches the first tail code.
    EXPECT_EQ(RootTransposonStarts(head).hi + RootTransposonLengths.back() - 1, head);
  }
}

// An independent model of the breadth-first translation, with the level limit
// of 26 nodes, and of the evaluator's child cursor.
struct Translation {
  std::vector<std::string> levels;
  int terminals = 0;
  int lastChildSlot = -1;  // deepest slot the evaluator reads an argument from
};

Translation Translate(const std::string& gene) {
  Translation t;
  std::size_t p = 0;
  int width = 1;
  while (width > 0 && p < gene.size()) {
    std::string level;
    int next = 0;
    while (static_cast<int>(level.size()) < width && level.size() < 26 && p < gene.size()) {
      level += gene[p++];
      next += literal::ArityOf(level.back());
    }
    t.levels.push_back(level);
    width = next;
  }
  for (std::size_t l = 0; l < t.levels.size(); ++l) {
    int cursor = static_cast<int>(l + 1) * 26;
    for (const char c : t.levels[l]) {
      if (literal::ArityOf(c) == 0) {
        ++t.terminals;
        continue;
      }
      cursor += literal::ArityOf(c);
      t.lastChildSlot = std::max(t.lastChildSlot, cursor - 1);
    }
  }
  return t;
}

TEST(Rules, HeadPlusOneLevelsHoldEveryExpression) {
  std::mt19937 random(12345);
  const std::string symbols = "AONIXDRMcua13";
  const std::string terminals = "cua13";
  for (int head = 3; head <= 21; ++head) {
    SCOPED_TRACE(head);
    const int levels = LevelCount(head);
    const std::string tail(static_cast<std::size_t>(TailLength(head)), 'c');
    // A chain of one-argument functions uses every level.
    EXPECT_EQ(Translate(std::string(static_cast<std::size_t>(head), 'N') + tail).levels.size(),
              static_cast<std::size_t>(levels));
    std::vector<std::string> genes = {std::string(static_cast<std::size_t>(head), 'M') + tail,
                                      std::string(static_cast<std::size_t>(head), 'A') + tail};
    for (int k = 0; k < 3000; ++k) {
      std::string gene;
      for (int i = 0; i < GeneLength(head); ++i)
        gene += i < head ? symbols[random() % symbols.size()] : terminals[random() % terminals.size()];
      genes.push_back(gene);
    }
    for (const std::string& gene : genes) {
      const Translation t = Translate(gene);
      ASSERT_LE(t.levels.size(), static_cast<std::size_t>(levels)) << gene;
      ASSERT_LT(t.lastChildSlot, levels * kLevelWidth) << gene;
    }
  }
}

TEST(Rules, MostLeavesIsWhatAHeadOfFunctionsExpresses) {
  for (int head = 3; head <= 7; ++head)
    for (const std::string letters : {"N", "A", "M", "NA", "AM"}) {
      const char widest = letters.back();
      const std::string gene = std::string(static_cast<std::size_t>(head), widest) +
                               std::string(static_cast<std::size_t>(2 * head + 1), 'c');
      EXPECT_EQ(MostLeaves(head, letters), Translate(gene).terminals) << letters << " head " << head;
    }
}

TEST(Rules, ShapeProblemRefusesCombinationsThatLeaveARuleWithoutValues) {
  const struct {
    int head;
    int isTranspositions;
    std::string functions;
    std::vector<std::string> expected;  // empty: accepted
  } cases[] = {
      {3,
       10,
       "AAAOOONNNIIIXXXDDDRRRMMM",
       {"insertion-sequence transposition", "1..head-4", "head=3", "is_transpositions=0"}},
      {4, 1, "AAAOOONNNIIIXXXDDDRRRMMM", {"insertion-sequence transposition", "head=4"}},
      {3, 0, "AAAOOONNNIIIXXXDDDRRRMMM", {}},
      {4, 0, "AAAOOONNNIIIXXXDDDRRRMMM", {}},
      {5, 10, "AAAOOONNNIIIXXXDDDRRRMMM", {}},
      {21, 10, "N", {"terminal coverage", "head=21", "functions=N", "at most 1 terminals"}},
      {3, 0, "AON", {"terminal coverage", "head=3", "at most 4 terminals"}},
      {4, 0, "AON", {}},
      {3, 0, "NM", {}},
  };
  for (const auto& c : cases) {
    Shape s = WithFunctions({}, c.functions);
    s.head = c.head;
    s.isTranspositions = c.isTranspositions;
    SCOPED_TRACE(testing::Message() << "head " << c.head << " is " << c.isTranspositions << " " << c.functions);
    const std::optional<std::string> problem = ShapeProblem(s);
    EXPECT_EQ(problem.has_value(), !c.expected.empty()) << problem.value_or("accepted");
    for (const std::string& part : c.expected)
      EXPECT_NE(problem.value_or("").find(part), std::string::npos) << *problem;
  }
}

// Each setting out of its range is named with its range; the population is
// judged first, as the counts bound by it depend on it.
TEST(Rules, ShapeProblemNamesTheSettingOutOfRange) {
  const struct {
    int Shape::*field;
    int value;
    std::string expected;
  } cases[] = {
      {&Shape::runs, 0, "runs=0 is out of range; runs must be 1..1000"},
      {&Shape::generations, 1001, "generations=1001 is out of range; generations must be 1..1000"},
      {&Shape::population, 1, "population=1 is out of range; population must be 2..1000"},
      {&Shape::head, 22, "head=22 is out of range; head must be 3..21"},
      {&Shape::mutations, -1, "mutations=-1 is out of range; mutations must be 0..100000"},
      {&Shape::isTranspositions, 101,
       "is_transpositions=101 is out of range; is_transpositions must be 0..population (population=100)"},
      {&Shape::rootTranspositions, 101,
       "root_transpositions=101 is out of range; root_transpositions must be 0..population (population=100)"},
      {&Shape::recombinations, 49,
       "recombinations=49 is odd; recombinations must be even, 0..population (population=100)"},
      {&Shape::genes, 11, "genes=11 is out of range; genes must be 1..10"},
      {&Shape::twoPointRecombinations, 101,
       "two_point_recombinations=101 is out of range; two_point_recombinations must be even, 0..population "
       "(population=100)"},
      {&Shape::geneTranspositions, 3,
       "gene_transpositions=3, which moves a gene other than the first, and genes=1 has one; give genes 2..10 or "
       "gene_transpositions=0"},
      {&Shape::population, 40,
       "recombinations=50 is out of range; recombinations must be even, 0..population (population=40)"},
  };
  for (const auto& c : cases) {
    Shape s;
    s.*c.field = c.value;
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(ShapeProblem(s).value_or("accepted"), c.expected);
  }
  EXPECT_EQ(ShapeProblem(WithFunctions({}, "AOB")).value_or("accepted"),
            "functions=AOB holds 'B', which is not a function; functions must be 1..64 letters from AONIXDRM");
  EXPECT_EQ(ShapeProblem(Shape{}), std::nullopt);
  Shape linked;
  linked.linking = 'O';
  EXPECT_EQ(ShapeProblem(linked).value_or("accepted"),
            "linking=O joins the genes of a chromosome, and genes=1 has one; give genes 2..10 or leave linking out");
  linked.linking = 'Q';
  linked.genes = 2;
  EXPECT_EQ(ShapeProblem(linked).value_or("accepted"),
            "linking=Q is not a two-argument function; linking must be one of A, O, X, D, R, with genes 2..10");
}

// Each operator's rate sets its own count and no other.
TEST(Rules, EachOperatorsRateSetsItsCount) {
  for (const OperatorSettings& op : kOperatorSettings) {
    SCOPED_TRACE(std::string(op.name));
    Shape s;
    s.*op.rate->rate =
        30000000;  // 0.03: 138 of 4600 positions, 3 of 100 individuals, 2 as the even number, the lower on a tie
    SetCountsFromRates(s);
    const int expected = op.rate->basis == RateBasis::kPerPosition         ? 138
                         : op.rate->basis == RateBasis::kPerIndividualEven ? 2
                                                                           : 3;
    for (const OperatorSettings& other : kOperatorSettings)
      EXPECT_EQ(s.*other.count->count, &other == &op ? expected : Shape{}.*other.count->count) << other.name;
  }
}

// With one gene an operator on whole genes is refused, named by what was
// given: its count, or the rate that gave it.
TEST(Rules, OperatorsOnWholeGenesNeedSeveralGenes) {
  const struct {
    std::string count, rate;
    std::string expected;
  } cases[] = {
      {"gene_transpositions", "",
       "gene_transpositions=2, which moves a gene other than the first, and genes=1 has one; give genes 2..10 or "
       "gene_transpositions=0"},
      {"gene_recombinations", "",
       "gene_recombinations=2, which exchanges whole genes between chromosomes, and genes=1 has one; give genes "
       "2..10 or gene_recombinations=0"},
      {"gene_recombinations", "gene_recombination_rate",
       "gene_recombination_rate=0.02 gives gene_recombinations=2, which exchanges whole genes between chromosomes, "
       "and genes=1 has one; give genes 2..10 or gene_recombinations=0"},
      {"two_point_recombinations", "", "accepted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    Shape s;
    if (c.rate.empty()) {
      s.*FindSetting(c.count)->count = 2;
    } else {
      s.*FindSetting(c.rate)->rate = 20000000;
      SetCountsFromRates(s);
    }
    EXPECT_EQ(ShapeProblem(s).value_or("accepted"), c.expected);
    s.genes = 2;
    EXPECT_EQ(ShapeProblem(s), std::nullopt);
  }
}

TEST(Rules, FunctionsProblemJudgesLettersBeforeTheyAreSet) {
  EXPECT_EQ(FunctionsProblem("AON"), std::nullopt);
  EXPECT_EQ(FunctionsProblem(std::string(64, 'M')), std::nullopt);
  EXPECT_NE(
      FunctionsProblem(std::string(65, 'M')).value_or("").find("functions=" + std::string(65, 'M') + " has 65 letters"),
      std::string::npos);
  EXPECT_NE(FunctionsProblem("").value_or("").find("functions= is empty"), std::string::npos);
  // A stranger letter is named before the length.
  EXPECT_NE(FunctionsProblem(std::string(65, 'M') + "z").value_or("").find("holds 'z'"), std::string::npos);
}

}  // namespace
}  // namespace gep
