// Whole experiments at other numbers than the classic ones: what each number
// must change, seen from outside the stages.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/rules.hpp"
#include "driver/program.hpp"
#include "genome/initial_population.hpp"
#include "support/experiment_fixture.hpp"

namespace gep {
namespace {

constexpr std::string_view kTerminals = "cua13";

Shape SmallShape(int population, int head, std::string_view functions) {
  Shape shape;
  shape.runs = 3;
  shape.generations = 8;
  shape.population = population;
  shape.head = head;
  SetFunctionEntries(shape, functions);
  shape.mutations = 9;
  shape.isTranspositions = head >= 5 ? 2 : 0;
  shape.rootTranspositions = 2;
  shape.recombinations = 4;
  return shape;
}

// The experiment, answering "y" at the prompt, with its results file kept.
struct Outcome {
  int status = 0;
  std::string console, results;
};

template <class Watch>
Outcome RunShape(const Shape& shape, std::uint32_t seed, Watch watch) {
  test_support::StreamExperiment s("results.txt y\n", shape);
  std::stringbuf results;  // outlives the stream the experiment closes
  bool first = true;
  // The first open is the start-up's; the reopens of fresh populations write nothing.
  s.experiment->openResultsFile = [&](const std::string& name) -> std::unique_ptr<std::ostream> {
    if (!std::exchange(first, false)) return OpenDiscardingSink(name);
    return std::make_unique<std::ostream>(&results);
  };
  Experiment& e = *s.experiment;
  e.hooks.generationScored = [&](const ScoredGeneration& g) { watch(e, g); };
  Outcome outcome;
  outcome.status = RunProgram(e, seed);
  outcome.console = s.out.str();
  outcome.results = results.str();
  return outcome;
}

TEST(VariantExperiment, APopulationOfSevenKeepsSevenIndividualsThroughEveryStage) {
  const Shape shape = SmallShape(7, 5, "AOIM");
  int scorings = 0;
  RunShape(shape, 11, [&](const Experiment& e, const ScoredGeneration& g) {
    ++scorings;
    ASSERT_EQ(e.populationCodes.size(), 7u * 16);
    ASSERT_EQ(e.populationSymbols.size(), 7u * 16);
    ASSERT_EQ(e.expressions.size(), 7u);
    ASSERT_EQ(e.validityMarks.size(), 7u);
    ASSERT_EQ(e.scores.fitness.size(), 7u);
    ASSERT_LT(g.bestIndex, 7);
    ASSERT_EQ(g.bestSymbols.size(), 16u);
  });
  EXPECT_GE(scorings, 3 * 8);
}

TEST(VariantExperiment, HeadThreeGivesChromosomesOfTenWhoseHeadsHoldOnlyTheGivenFunctions) {
  const Shape shape = SmallShape(20, 3, "M");
  int scorings = 0;
  RunShape(shape, 5, [&](const Experiment& e, const ScoredGeneration&) {
    ++scorings;
    for (int i = 0; i < 20; ++i)
      for (int p = 0; p < 10; ++p) {
        const char symbol = e.populationSymbols[static_cast<std::size_t>(i * 10 + p)];
        const bool terminal = kTerminals.find(symbol) != std::string_view::npos;
        if (p < 3)
          ASSERT_TRUE(terminal || symbol == 'M') << "individual " << i << " position " << p << ": " << symbol;
        else
          ASSERT_TRUE(terminal) << "individual " << i << " tail position " << p << ": " << symbol;
      }
  });
  EXPECT_GT(scorings, 0);
}

TEST(VariantExperiment, RunsAndGenerationsBoundTheLoopsAndTheSuccessRate) {
  Shape shape = SmallShape(30, 7, "AAOOIIMM");
  shape.runs = 4;
  shape.generations = 6;
  int successes = 0, lastRun = -1;
  bool solved = false;
  int highestGeneration = -1;
  const Outcome outcome = RunShape(shape, 21, [&](const Experiment&, const ScoredGeneration& g) {
    if (g.run != lastRun) {
      successes += solved;
      solved = false;
      lastRun = g.run;
    }
    solved = solved || g.bestFitness == kMaxFitness;
    highestGeneration = std::max(highestGeneration, g.generation);
  });
  successes += solved;
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(lastRun, 3);
  EXPECT_EQ(highestGeneration, 5);
  EXPECT_NE(outcome.console.find("Run N: 3\n"), std::string::npos);
  EXPECT_EQ(outcome.console.find("Run N: 4\n"), std::string::npos);
  EXPECT_EQ(outcome.console.find("Generation N: 6\n"), std::string::npos);
  EXPECT_NE(outcome.results.find("Number of runs: 4\nNumber of generations: 6\nPopulation size: 30\n"),
            std::string::npos);
  std::ostringstream rate;
  rate << "Success rate: " << successes * 0.25 << "\n";
  EXPECT_TRUE(outcome.results.ends_with(rate.str())) << outcome.results.substr(outcome.results.size() - 40);
}

TEST(VariantExperiment, TheHeaderStatesTheVariantsNumbersAndFunctions) {
  const Shape shape = SmallShape(12, 4, "XXN");
  std::ostringstream header;
  WriteHeader(header, shape);
  EXPECT_EQ(header.str(),
            "Number of runs: 3\n"
            "Number of generations: 8\n"
            "Population size: 12\n"
            "Maximum fitness: 128\n"
            "\n"
            "Function and terminal set: \n"
            "c  a  u  1  3\n"
            "X- XOR.\n"
            "\n");
}

TEST(VariantExperiment, RepeatedLettersWeightTheirFunction) {
  // Three entries of A against one of N: about three roots in four are A.
  Shape shape = SmallShape(1000, 21, "AAAN");
  std::vector<std::int32_t> codes(static_cast<std::size_t>(PopulationPositions(shape)));
  std::vector<char> symbols(codes.size());
  std::uint32_t state = 99;
  SharedRandomSource random(state);
  DrawRandomPopulation(random, codes, symbols, shape);
  int a = 0;
  for (int i = 0; i < 1000; ++i) {
    const char root = symbols[static_cast<std::size_t>(i * GeneLength(shape.head))];
    ASSERT_TRUE(root == 'A' || root == 'N') << root;
    a += root == 'A';
    // Codes 1..3 are the A entries, 4 the N entry.
    EXPECT_EQ(codes[static_cast<std::size_t>(i * GeneLength(shape.head))] == 4, root == 'N');
  }
  EXPECT_GT(a, 700);
  EXPECT_LT(a, 800);
}

// An independent model of what a pass scores: the chromosome read
// breadth-first (heads of up to 8 never fill a level past its 26 slots),
// evaluated pattern by pattern, its hits against the target counted, the
// coverage and the threshold applied as the settings state them.
namespace model {

bool CellOf(int pattern, char letter) {
  return (pattern >> (6 - static_cast<int>(std::string_view("cbau123").find(letter)))) & 1;
}

int ArityOf(char symbol) {
  switch (symbol) {
    case 'N': return 1;
    case 'A': case 'O': case 'X': case 'D': case 'R': return 2;
    case 'I': case 'M': return 3;
    default: return 0;
  }
}

bool Value(std::string_view nodes, const std::vector<int>& firstChild, int node, int pattern) {
  const auto arg = [&](int k) { return Value(nodes, firstChild, firstChild[static_cast<std::size_t>(node)] + k, pattern); };
  switch (nodes[static_cast<std::size_t>(node)]) {
    case 'N': return !arg(0);
    case 'A': return arg(0) && arg(1);
    case 'O': return arg(0) || arg(1);
    case 'X': return arg(0) != arg(1);
    case 'D': return !(arg(0) && arg(1));
    case 'R': return !(arg(0) || arg(1));
    case 'I': return arg(0) ? arg(1) : arg(2);
    case 'M': return arg(0) + arg(1) + arg(2) >= 2;
    default: return CellOf(pattern, nodes[static_cast<std::size_t>(node)]);
  }
}

int Fitness(std::string_view chromosome, const std::function<bool(int)>& target, std::string_view terminals,
            bool coverAll, int threshold) {
  std::vector<int> firstChild;
  int next = 1;
  for (int i = 0; i < next; ++i) {
    firstChild.push_back(next);
    next += ArityOf(chromosome[static_cast<std::size_t>(i)]);
  }
  const std::string_view nodes = chromosome.substr(0, static_cast<std::size_t>(next));
  if (coverAll)
    for (const char t : terminals)
      if (nodes.find(t) == std::string_view::npos) return 0;
  int hits = 0;
  for (int n = 0; n < 128; ++n) hits += Value(nodes, firstChild, 0, n) == target(n);
  return hits == 0 ? 0 : hits <= threshold ? 1 : hits;
}

}  // namespace model

struct TargetCase {
  std::string name;
  std::string_view rule;  // a named rule
  std::function<bool(int)> target;
  std::string_view terminals;
  bool coverAll;
  int threshold;
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }

class OtherTargets : public testing::TestWithParam<TargetCase> {};

TEST_P(OtherTargets, ScoreEveryIndividualAsTheModelDoes) {
  const TargetCase& c = GetParam();
  Shape shape = SmallShape(40, 6, "AONIXDRM");
  shape.target = FindNamedRule(c.rule)->rule;
  SetTerminalEntries(shape, c.terminals);
  shape.coverAll = c.coverAll;
  shape.hitThreshold = c.threshold;
  const int gene = GeneLength(shape.head);
  int scored = 0, positive = 0;
  RunShape(shape, 7, [&](const Experiment& e, const ScoredGeneration&) {
    for (int i = 0; i < shape.population; ++i) {
      const std::string_view chromosome(e.populationSymbols.data() + i * gene, static_cast<std::size_t>(gene));
      for (int p = shape.head; p < gene; ++p)
        ASSERT_NE(c.terminals.find(chromosome[static_cast<std::size_t>(p)]), std::string_view::npos) << chromosome;
      const int expected = model::Fitness(chromosome, c.target, c.terminals, c.coverAll, c.threshold);
      ASSERT_EQ(e.scores.fitness[static_cast<std::size_t>(i)], expected) << chromosome;
      ++scored;
      positive += expected > 1;
    }
  });
  EXPECT_GE(scored, 3 * 8 * 40);
  EXPECT_GT(positive, 0);  // the hit counts themselves were compared, not only 0 and 1
}

INSTANTIATE_TEST_SUITE_P(
    Targets, OtherTargets,
    testing::Values(
        TargetCase{"parity6_coverage_none", "parity6",
                   [](int n) {
                     int ones = 0;
                     for (const char c : std::string_view("cbau12")) ones += model::CellOf(n, c);
                     return ones % 2 == 0;
                   },
                   "cbau12", false, 60},
        TargetCase{"multiplexer6_hit_count", "multiplexer6",
                   [](int n) {
                     const int address = 2 * model::CellOf(n, 'c') + model::CellOf(n, 'b');
                     return model::CellOf(n, "au12"[address]);
                   },
                   "cbau12", true, 0},
        TargetCase{"majority_weighted_terminals", "majority",
                   [](int n) {
                     int ones = 0;
                     for (const char c : std::string_view("cbau123")) ones += model::CellOf(n, c);
                     return ones >= 4;
                   },
                   "ccccbau123", true, 70},
        TargetCase{"classic_without_coverage", "classic",
                   [](int n) {
                     const bool c = model::CellOf(n, 'c'), a = model::CellOf(n, 'a'), u = model::CellOf(n, 'u'),
                                one = model::CellOf(n, '1'), three = model::CellOf(n, '3');
                     return u ? c || (a && one && three) : three && (c || a || one);
                   },
                   "cuau1u3", false, 96}),
    [](const testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

// The results file of another target states it in the header, lists its
// terminals, and prints its rule table with the winner.
TEST(VariantExperiment, TheResultsFileOfAnotherTargetPrintsItsRuleTable) {
  Shape shape = SmallShape(30, 5, "AO");
  shape.target = RuleOf([](int n) { return CellValue(n, 0) && CellValue(n, 3); });  // c AND u
  SetTerminalEntries(shape, "cuu");
  const Outcome outcome = RunShape(shape, 3, [](const Experiment&, const ScoredGeneration&) {});
  EXPECT_NE(outcome.results.find("Maximum fitness: 128\nTarget rule: ff00ff00ff00ff000000000000000000\n\n"
                                 "Function and terminal set: \nc  u\nA- AND;\n"),
            std::string::npos)
      << outcome.results.substr(0, 300);
  const auto table = outcome.results.find("Rule table: \ncbau123 \n");
  ASSERT_NE(table, std::string::npos) << outcome.results;
  std::istringstream lines(outcome.results.substr(table + 22));
  std::string line;
  for (int k = 0; k < kCaseCount; ++k) {
    ASSERT_TRUE(std::getline(lines, line));
    ASSERT_EQ(line.size(), 8u) << line;
    EXPECT_EQ(line[7] == '1', line[0] == '1' && line[3] == '1') << line;
  }
  std::ostringstream named;
  Shape parity = shape;
  parity.target = FindNamedRule("parity6")->rule;
  WriteHeader(named, parity);
  EXPECT_NE(named.str().find("Target rule: parity6 (c33c3cc33cc3c33c3cc3c33cc33c3cc3)\n"), std::string::npos);
}

}  // namespace
}  // namespace gep
