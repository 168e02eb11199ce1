// Whole experiments at other numbers than the classic ones: what each number
// must change, seen from outside the stages.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/rules.hpp"
#include "driver/program.hpp"
#include "genome/initial_population.hpp"
#include "support/experiment_fixture.hpp"
#include "support/literal_evaluator.hpp"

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
  std::uint32_t generator = 0;  // the state the experiment ended with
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
  outcome.generator = e.generator;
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
        if (p < 3) ASSERT_TRUE(terminal || symbol == 'M') << "individual " << i << " position " << p << ": " << symbol;
        else ASSERT_TRUE(terminal) << "individual " << i << " tail position " << p << ": " << symbol;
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
  std::vector<Code> codes(static_cast<std::size_t>(PopulationPositions(shape)));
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

bool Value(std::string_view nodes, const std::vector<int>& firstChild, int node, int pattern) {
  const auto arg = [&](int k) {
    return Value(nodes, firstChild, firstChild[static_cast<std::size_t>(node)] + k, pattern);
  };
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
    next += literal::ArityOf(chromosome[static_cast<std::size_t>(i)]);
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

INSTANTIATE_TEST_SUITE_P(Targets, OtherTargets,
                         testing::Values(TargetCase{"parity6_coverage_none", "parity6",
                                                    [](int n) {
                                                      int ones = 0;
                                                      for (const char c : std::string_view("cbau12"))
                                                        ones += model::CellOf(n, c);
                                                      return ones % 2 == 0;
                                                    },
                                                    "cbau12", false, 60},
                                         TargetCase{"multiplexer6_hit_count", "multiplexer6",
                                                    [](int n) {
                                                      const int address =
                                                          2 * model::CellOf(n, 'c') + model::CellOf(n, 'b');
                                                      return model::CellOf(n, "au12"[address]);
                                                    },
                                                    "cbau12", true, 0},
                                         TargetCase{"majority_weighted_terminals", "majority",
                                                    [](int n) {
                                                      int ones = 0;
                                                      for (const char c : std::string_view("cbau123"))
                                                        ones += model::CellOf(n, c);
                                                      return ones >= 4;
                                                    },
                                                    "ccccbau123", true, 70},
                                         TargetCase{"classic_without_coverage", "classic",
                                                    [](int n) {
                                                      const bool c = model::CellOf(n, 'c'), a = model::CellOf(n, 'a'),
                                                                 u = model::CellOf(n, 'u'), one = model::CellOf(n, '1'),
                                                                 three = model::CellOf(n, '3');
                                                      return u ? c || (a && one && three) : three && (c || a || one);
                                                    },
                                                    "cuau1u3", false, 96}),
                         [](const testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

// A whole experiment of chromosomes of two genes, written from the rules alone
// with the test's own generator: every draw of every stage in its order, the
// genes read breadth-first (heads of up to 8 never fill a level past its 26
// slots) and joined by the linking function, the elite, restarts and
// extinction. The engine must score the same populations the same way,
// generation by generation, and leave the generator where the model does.
namespace model {

bool Linked(char linking, bool x, bool y) {
  switch (linking) {
    case 'A': return x && y;
    case 'O': return x || y;
    case 'X': return x != y;
    case 'D': return !(x && y);
    default: return !(x || y);  // R
  }
}

// The expressed prefix of a gene and the first child of each of its nodes.
struct GeneTree {
  std::string nodes;
  std::vector<int> firstChild;
};

GeneTree Read(std::string_view gene) {
  GeneTree tree;
  int next = 1;
  for (int i = 0; i < next; ++i) {
    tree.firstChild.push_back(next);
    next += literal::ArityOf(gene[static_cast<std::size_t>(i)]);
  }
  tree.nodes = gene.substr(0, static_cast<std::size_t>(next));
  return tree;
}

int LinkedFitness(std::string_view chromosome, const Shape& s, const std::function<bool(int)>& target) {
  const auto gene = static_cast<std::size_t>(GeneLength(s.head));
  std::vector<GeneTree> genes;
  std::string expressed;
  for (int g = 0; g < s.genes; ++g) {
    genes.push_back(Read(chromosome.substr(static_cast<std::size_t>(g) * gene, gene)));
    expressed += genes.back().nodes;
  }
  if (s.coverAll)
    for (const char t : s.Terminals())
      if (expressed.find(t) == std::string::npos) return 0;
  int hits = 0;
  for (int n = 0; n < 128; ++n) {
    bool value = Value(genes[0].nodes, genes[0].firstChild, 0, n);
    for (std::size_t g = 1; g < genes.size(); ++g)
      value = Linked(s.linking, value, Value(genes[g].nodes, genes[g].firstChild, 0, n));
    hits += value == target(n);
  }
  return hits == 0 ? 0 : hits <= s.hitThreshold ? 1 : hits;
}

struct Scoring {
  int run, generation;
  std::string symbols;
  std::vector<double> fitness;
  bool operator==(const Scoring&) const = default;
};

void PrintTo(const Scoring& x, std::ostream* out) {
  *out << "run " << x.run << " generation " << x.generation << " " << x.symbols.substr(0, 48) << "...";
}

struct Experiment {
  Shape s;
  std::function<bool(int)> target;
  test_support::ReferenceDraws draws;
  std::vector<Code> codes;
  std::vector<Scoring> scorings;
  int successfulRuns = 0;
  int restarts = 0;  // new populations for a generation without a valid expression or without fitness
  // With density fitness: the fitness of a chromosome in a run's generation.
  std::function<int(std::string_view chromosome, int run, int generation)> density = nullptr;

  int Gene() const { return GeneLength(s.head); }
  int Length() const { return s.genes * Gene(); }
  int Symbols() const { return s.SymbolCount(); }
  Code& At(int individual, int position) { return codes[static_cast<std::size_t>(individual * Length() + position)]; }
  std::string Text() const {
    std::string text;
    for (const Code code : codes) text += s.Alphabet()[static_cast<std::size_t>(code - 1)];
    return text;
  }

  // Rounds of `population` genes, each drawn root by root, then the rest of
  // the heads, then the tails; rounds follow one another through the table.
  void NewPopulation() {
    for (int round = 0; round < s.genes; ++round) {
      const int first = round * s.population, end = first + s.population;
      for (int g = first; g < end; ++g) codes[static_cast<std::size_t>(g * Gene())] = draws.Uniform(1, s.functionCount);
      for (int g = first; g < end; ++g)
        for (int p = 1; p < s.head; ++p) codes[static_cast<std::size_t>(g * Gene() + p)] = draws.Uniform(1, Symbols());
      for (int g = first; g < end; ++g)
        for (int p = s.head; p < Gene(); ++p)
          codes[static_cast<std::size_t>(g * Gene() + p)] = draws.Uniform(s.functionCount + 1, Symbols());
    }
  }

  void MoveHead(int individual, int start, std::vector<Code> head) {
    for (int p = 0; p < s.head; ++p) At(individual, start + p) = head[static_cast<std::size_t>(p)];
  }

  void Reproduce(const std::vector<double>& fitness) {
    codes = test_support::RouletteModel(draws, codes, fitness, Length());
    // Root transposition: gene, start in its head, the first function up to
    // its head's last but one position, then the length.
    for (const int i : draws.SampleDistinct(s.rootTranspositions, s.population)) {
      const int start = draws.Uniform(0, s.genes - 1) * Gene();
      const int from = draws.Uniform(1, s.head - 2);
      int found = -1;
      for (int p = from; p <= s.head - 2 && found < 0; ++p)
        if (At(i, start + p) <= s.functionCount) found = p;
      if (found < 0) continue;
      const int length = draws.Uniform(1, 3);
      std::vector<Code> head(&At(i, start + found), &At(i, start + found) + length);
      head.insert(head.end(), &At(i, start), &At(i, start) + s.head);
      MoveHead(i, start, head);
    }
    // Insertion sequence: gene, source anywhere in the chromosome, site in the gene's head, length.
    for (const int i : draws.SampleDistinct(s.isTranspositions, s.population)) {
      const int start = draws.Uniform(0, s.genes - 1) * Gene();
      const int source = draws.Uniform(0, Length() - 4);
      const int site = draws.Uniform(1, s.head - 4);
      const int length = draws.Uniform(1, 3);
      std::vector<Code> head(&At(i, start), &At(i, start) + site);
      head.insert(head.end(), &At(i, source), &At(i, source) + length);
      head.insert(head.end(), &At(i, start) + site, &At(i, start) + s.head);
      MoveHead(i, start, head);
    }
    // Gene transposition: a gene other than the first to the front.
    for (const int i : draws.SampleDistinct(s.geneTranspositions, s.population)) {
      const int gene = draws.Uniform(1, s.genes - 1);
      std::rotate(&At(i, 0), &At(i, gene * Gene()), &At(i, (gene + 1) * Gene()));
    }
    // Point mutation: all positions first, then each new code.
    std::vector<int> positions;
    for (int m = 0; m < s.mutations; ++m) positions.push_back(draws.Uniform(1, s.population * Length()) - 1);
    for (const int p : positions) {
      Code& code = codes[static_cast<std::size_t>(p)];
      const int lo = p % Length() % Gene() < s.head ? 1 : s.functionCount + 1;
      int drawn = draws.Uniform(lo, Symbols());
      while (drawn == code) drawn = draws.Uniform(lo, Symbols());
      code = drawn;
    }
    const auto exchange = [&](int a, int b, int from, int to) {
      for (int p = from; p < to; ++p) std::swap(At(a, p), At(b, p));
    };
    const std::vector<int> onePoint = draws.SampleDistinct(s.recombinations, s.population);
    for (std::size_t j = 0; j + 1 < onePoint.size(); j += 2)
      exchange(onePoint[j], onePoint[j + 1], draws.Uniform(1, Length() - 1), Length());
    const std::vector<int> twoPoint = draws.SampleDistinct(s.twoPointRecombinations, s.population);
    for (std::size_t j = 0; j + 1 < twoPoint.size(); j += 2) {
      const int first = draws.Uniform(1, Length() - 1), second = draws.Uniform(1, Length() - 1);
      exchange(twoPoint[j], twoPoint[j + 1], std::min(first, second), std::max(first, second));
    }
    const std::vector<int> genes = draws.SampleDistinct(s.geneRecombinations, s.population);
    for (std::size_t j = 0; j + 1 < genes.size(); j += 2) {
      const int gene = draws.Uniform(0, s.genes - 1);
      exchange(genes[j], genes[j + 1], gene * Gene(), (gene + 1) * Gene());
    }
  }

  void Run(int run) {
    NewPopulation();
    std::vector<std::string> best(static_cast<std::size_t>(s.generations));
    bool solved = false;
    for (int generation = 0; generation < s.generations;) {
      if (generation >= 1)
        for (int p = 0; p < Length(); ++p)
          At(0, p) = static_cast<Code>(
              s.Alphabet().find(best[static_cast<std::size_t>(generation - 1)][static_cast<std::size_t>(p)]) + 1);
      const std::string text = Text();
      std::vector<double> fitness;
      bool anyValid = false;
      for (int i = 0; i < s.population; ++i) {
        const std::string_view chromosome =
            std::string_view(text).substr(static_cast<std::size_t>(i * Length()), static_cast<std::size_t>(Length()));
        fitness.push_back(density ? density(chromosome, run, generation) : LinkedFitness(chromosome, s, target));
        std::string expressed;
        for (int g = 0; g < s.genes; ++g)
          expressed +=
              Read(chromosome.substr(static_cast<std::size_t>(g * Gene()), static_cast<std::size_t>(Gene()))).nodes;
        bool covered = true;
        for (const char t : s.Terminals()) covered = covered && expressed.find(t) != std::string::npos;
        anyValid = anyValid || covered || !s.coverAll;
      }
      if (!anyValid) {  // no valid expression: a new population, the same generation
        NewPopulation();
        ++restarts;
        continue;
      }
      scorings.push_back({run, generation, text, fitness});
      const auto last = std::max_element(fitness.rbegin(), fitness.rend());
      const int bestIndex = static_cast<int>(fitness.rend() - last) - 1;
      double total = 0.0;
      for (const double f : fitness) total += f;
      if (total == 0.0) {
        if (generation > 0) break;  // extinct
        NewPopulation();
        ++restarts;
        continue;
      }
      solved = solved || *last == kMaxFitness;
      best[static_cast<std::size_t>(generation)] =
          text.substr(static_cast<std::size_t>(bestIndex * Length()), static_cast<std::size_t>(Length()));
      Reproduce(fitness);
      ++generation;
    }
    successfulRuns += solved;
  }
};

}  // namespace model

// The engine's run of the shape, each scoring equal to the model's, and the
// generator left where the model's draws leave it.
Outcome ScoredAsTheModel(const Shape& shape, std::uint32_t seed, const model::Experiment& m) {
  std::vector<model::Scoring> actual;
  const Outcome outcome = RunShape(shape, seed, [&](const Experiment& e, const ScoredGeneration& g) {
    actual.push_back(
        {g.run, g.generation, std::string(e.populationSymbols.begin(), e.populationSymbols.end()), e.scores.fitness});
  });
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(actual.size(), m.scorings.size());
  for (std::size_t k = 0; k < std::min(actual.size(), m.scorings.size()); ++k)
    if (actual[k] != m.scorings[k]) {
      ADD_FAILURE() << "scoring " << k << " differs: " << testing::PrintToString(actual[k]) << " against "
                    << testing::PrintToString(m.scorings[k]);
      break;
    }
  EXPECT_EQ(outcome.generator, m.draws.state) << "a different number of raw values";
  return outcome;
}

// The density task as its guide states it. Row k of generation g of run r is
// row (r x generations + g) x rows + k of seed 2^32 + the execution's seed:
// splitmix64 started at mix(mix(seed) XOR row), the count of 1s uniform over
// 0..N, then the rarer value placed by a partial Fisher-Yates shuffle. The
// row counts when, within the steps, it is all at its initial majority and
// the rule keeps it so.
namespace density_model {

std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

std::vector<int> Row(std::uint64_t seed, std::uint64_t index, int cells) {
  std::uint64_t state = Mix(Mix(seed) ^ index);
  const auto next = [&] { return Mix(state += 0x9E3779B97F4A7C15u); };
  const auto below = [&](std::uint64_t n) {
    std::uint64_t x = next();
    while (x < (0 - n) % n) x = next();
    return x % n;
  };
  const int ones = static_cast<int>(below(static_cast<std::uint64_t>(cells) + 1));
  const bool fewOnes = 2 * ones <= cells;
  std::vector<int> row(static_cast<std::size_t>(cells), fewOnes ? 0 : 1), position(row.size());
  for (int i = 0; i < cells; ++i) position[static_cast<std::size_t>(i)] = i;
  for (int j = 0; j < (fewOnes ? ones : cells - ones); ++j) {
    std::swap(position[static_cast<std::size_t>(j)],
              position[static_cast<std::size_t>(j) + below(static_cast<std::uint64_t>(cells - j))]);
    row[static_cast<std::size_t>(position[static_cast<std::size_t>(j)])] = fewOnes ? 1 : 0;
  }
  return row;
}

bool Classified(const std::array<bool, 128>& rule, std::vector<int> row, int steps) {
  const int n = static_cast<int>(row.size());
  const int majority = 2 * std::count(row.begin(), row.end(), 1) > n;
  for (int t = 0; t <= steps; ++t) {
    if (std::all_of(row.begin(), row.end(), [&](int c) { return c == majority; }) &&
        rule[majority ? 127 : 0] == (majority == 1))
      return true;
    std::vector<int> next(row.size());
    for (int i = 0; i < n; ++i) {
      int pattern = 0;
      for (int k = -3; k <= 3; ++k) pattern = 2 * pattern + row[static_cast<std::size_t>((i + k + n) % n)];
      next[static_cast<std::size_t>(i)] = rule[static_cast<std::size_t>(pattern)];
    }
    row = next;
  }
  return false;
}

int Fitness(std::string_view chromosome, const Shape& s, std::uint32_t seed, int run, int generation) {
  const auto gene = static_cast<std::size_t>(GeneLength(s.head));
  std::vector<model::GeneTree> genes;
  std::string expressed;
  for (int g = 0; g < s.genes; ++g) {
    genes.push_back(model::Read(chromosome.substr(static_cast<std::size_t>(g) * gene, gene)));
    expressed += genes.back().nodes;
  }
  if (s.coverAll)
    for (const char t : s.Terminals())
      if (expressed.find(t) == std::string::npos) return 0;
  std::array<bool, 128> rule{};
  for (int n = 0; n < 128; ++n) {
    bool value = model::Value(genes[0].nodes, genes[0].firstChild, 0, n);
    for (std::size_t g = 1; g < genes.size(); ++g)
      value = model::Linked(s.linking, value, model::Value(genes[g].nodes, genes[g].firstChild, 0, n));
    rule[static_cast<std::size_t>(n)] = value;
  }
  int hits = 0;
  const std::uint64_t first = (static_cast<std::uint64_t>(run) * s.generations + generation) * s.rows;
  for (int k = 0; k < s.rows; ++k)
    hits +=
        Classified(rule, Row((std::uint64_t{1} << 32) + seed, first + k, s.cells), s.steps > 0 ? s.steps : 2 * s.cells);
  return hits == 0 ? 0 : hits <= s.hitThreshold ? 1 : hits;
}

}  // namespace density_model

// A density experiment of two generations, and one of several runs whose
// rows differ, scored as the model of the task's rules scores them.
TEST(VariantExperiment, DensityFitnessScoresAsTheModelOfTheTaskDoes) {
  Shape shape = SmallShape(40, 6, "AONIM");
  shape.fitness = FitnessKind::kDensity;
  shape.hitThreshold = 0;
  shape.cells = 21;
  shape.rows = 100;
  shape.steps = 30;
  ASSERT_EQ(ShapeProblem(shape), std::nullopt);
  for (const auto& [runs, generations] : {std::pair{1, 2}, std::pair{2, 5}}) {
    shape.runs = runs;
    shape.generations = generations;
    const std::uint32_t seed = 77;
    model::Experiment m{shape,
                        nullptr,
                        {seed},
                        std::vector<Code>(static_cast<std::size_t>(PopulationPositions(shape))),
                        {},
                        0,
                        0,
                        [&](std::string_view chromosome, int run, int generation) {
                          return density_model::Fitness(chromosome, shape, seed, run, generation);
                        }};
    for (int run = 0; run < shape.runs; ++run) m.Run(run);
    const Outcome outcome = ScoredAsTheModel(shape, seed, m);
    // Rules told apart: many different counts of rows.
    std::set<double> fitnesses;
    for (const model::Scoring& scoring : m.scorings) fitnesses.insert(scoring.fitness.begin(), scoring.fitness.end());
    EXPECT_GE(fitnesses.size(), 4u);
    EXPECT_NE(outcome.results.find("Fitness: density classification, 100 rows of 21 cells a generation, 30 steps at "
                                   "most"),
              std::string::npos);
  }
}

struct GeneExperimentCase {
  std::string name;
  char linking;
  bool coverAll;
  int hitThreshold;
  int population;
  std::string functions;
};

void PrintTo(const GeneExperimentCase& c, std::ostream* out) { *out << c.name; }

class TwoGeneExperiment : public testing::TestWithParam<GeneExperimentCase> {};

TEST_P(TwoGeneExperiment, ScoresEveryGenerationAsTheModelOfTheRulesDoes) {
  Shape shape = SmallShape(GetParam().population, 5, GetParam().functions);
  shape.runs = 3;
  shape.generations = 12;
  shape.genes = 2;
  shape.linking = GetParam().linking;
  shape.coverAll = GetParam().coverAll;
  shape.hitThreshold = GetParam().hitThreshold;
  shape.geneTranspositions = 4;
  shape.twoPointRecombinations = 6;
  shape.geneRecombinations = 4;
  ASSERT_EQ(ShapeProblem(shape), std::nullopt);
  const auto target = [](int n) {
    const bool c = model::CellOf(n, 'c'), a = model::CellOf(n, 'a'), u = model::CellOf(n, 'u'),
               one = model::CellOf(n, '1'), three = model::CellOf(n, '3');
    return u ? c || (a && one && three) : three && (c || a || one);
  };
  for (const std::uint32_t seed : {4u, 2024u}) {
    SCOPED_TRACE(seed);
    model::Experiment m{shape, target, {seed}, std::vector<Code>(static_cast<std::size_t>(PopulationPositions(shape))),
                        {},    0};
    for (int run = 0; run < shape.runs; ++run) m.Run(run);
    const Outcome outcome = ScoredAsTheModel(shape, seed, m);
    std::ostringstream rate;
    rate << "Success rate: " << m.successfulRuns * (1.0 / shape.runs) << "\n";
    EXPECT_TRUE(outcome.results.ends_with(rate.str())) << outcome.results.substr(outcome.results.size() - 30);
    // Enough happened for the comparison to mean something: with the hit
    // count as fitness, many different counts were scored; with the classic
    // threshold, generations were started again.
    std::set<double> fitnesses;
    for (const model::Scoring& scoring : m.scorings) fitnesses.insert(scoring.fitness.begin(), scoring.fitness.end());
    if (shape.hitThreshold == 0) {
      EXPECT_GT(fitnesses.size(), 12u);
    } else {
      EXPECT_GT(m.restarts, 0);
    }
    EXPECT_GE(m.scorings.size(), static_cast<std::size_t>(shape.runs * 4));
  }
}

INSTANTIATE_TEST_SUITE_P(Linking, TwoGeneExperiment,
                         testing::Values(GeneExperimentCase{"or_hit_count", 'O', true, 0, 30, "AONIXDRM"},
                                         GeneExperimentCase{"nand_hit_count", 'D', true, 0, 30, "AONIXDRM"},
                                         GeneExperimentCase{"xor_hit_count_without_coverage", 'X', false, 0, 30,
                                                            "AONIXDRM"},
                                         // Few and narrow expressions: generations start again with new populations.
                                         GeneExperimentCase{"and_classic_threshold", 'A', true, 96, 6, "NNNNA"}),
                         [](const testing::TestParamInfo<GeneExperimentCase>& info) { return info.param.name; });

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
