// Every operator on chromosomes of several genes, against a model written from
// the rules alone: the draws (gene, start, site, positions) made in the order
// the rules give them, the population they leave and the raw values they use.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/rules.hpp"
#include "genome/initial_population.hpp"
#include "reproduction/gene_recombination.hpp"
#include "reproduction/gene_transposition.hpp"
#include "reproduction/is_transposition.hpp"
#include "reproduction/point_mutation.hpp"
#include "reproduction/recombination.hpp"
#include "reproduction/root_transposition.hpp"
#include "reproduction/selection.hpp"
#include "reproduction/two_point_recombination.hpp"
#include "support/experiment_fixture.hpp"
#include "support/point_mutation_model.hpp"

namespace gep {
namespace {

using test_support::ReferenceDraws;
using Codes = std::vector<Code>;

struct Variant {
  std::string name;
  int population, head, genes;
  std::string functions;
  int count;  // of the operator under test
};

int Gene(const Variant& v) { return 3 * v.head + 1; }
int Length(const Variant& v) { return v.genes * Gene(v); }
int Functions(const Variant& v) { return static_cast<int>(v.functions.size()); }
int Symbols(const Variant& v) { return Functions(v) + 7; }

Shape ShapeOf(const Variant& v) {
  Shape shape;
  shape.population = v.population;
  shape.head = v.head;
  shape.genes = v.genes;
  SetFunctionEntries(shape, v.functions);
  shape.mutations = shape.isTranspositions = shape.rootTranspositions = shape.recombinations = v.count;
  shape.geneTranspositions = shape.twoPointRecombinations = shape.geneRecombinations = v.count;
  return shape;
}

// What a model drew, for the table's own check that every gene was reached.
struct Drawn {
  std::set<int> genes;      // gene indices
  std::set<int> positions;  // chromosome positions the operator drew
};

// Each gene laid out as a gene is: a function code at its root, any code in
// the rest of its head, terminal codes in its tail.
Codes LayoutPopulation(const Variant& v, std::uint32_t seed) {
  ReferenceDraws draws{seed};
  Codes codes(static_cast<std::size_t>(v.population * Length(v)));
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int q = static_cast<int>(i) % Gene(v);
    codes[i] = q == 0       ? draws.Uniform(1, Functions(v))
               : q < v.head ? draws.Uniform(1, Symbols(v))
                            : draws.Uniform(Functions(v) + 1, Symbols(v));
  }
  return codes;
}

Code& At(Codes& codes, const Variant& v, int individual, int position) {
  return codes[static_cast<std::size_t>(individual * Length(v) + position)];
}

Codes ChromosomeAt(const Codes& codes, const Variant& v, int individual) {
  return Codes(codes.begin() + individual * Length(v), codes.begin() + (individual + 1) * Length(v));
}

using Model = std::function<void(ReferenceDraws&, Codes&, const Variant&, Drawn&)>;
using Operator = std::function<void(SharedRandomSource&, std::span<Code>, const Shape&)>;

// The operator and its model from the same state on the same population.
void ExpectMatches(const Variant& v, const Operator& op, const Model& model, bool everyGene = true) {
  Drawn drawn;
  for (const std::uint32_t seed : {3u, 1234567u, 99u}) {
    SCOPED_TRACE(v.name + ", seed " + std::to_string(seed));
    const Codes before = LayoutPopulation(v, seed);
    Codes actual = before, expected = before;
    std::uint32_t state = seed;
    SharedRandomSource random(state);
    ReferenceDraws draws{seed};
    op(random, actual, ShapeOf(v));
    model(draws, expected, v, drawn);
    ASSERT_EQ(actual, expected);
    ASSERT_EQ(state, draws.state) << "a different number of raw values";
    if (v.count == 0) {
      EXPECT_EQ(state, seed) << "a count of 0 draws nothing";
    }
  }
  // A table whose draws all fell in gene 0 would not see the gene's start.
  if (v.count > 0 && everyGene) {
    EXPECT_GE(drawn.genes.size(), static_cast<std::size_t>(v.genes - 1)) << v.name;
  }
}

// Gene 0..genes-1, then start 1..head-2 from that gene's start; the first
// function from there to head-2 of that gene; then the length 1..3.
void RootTranspositionModel(ReferenceDraws& draws, Codes& codes, const Variant& v, Drawn& drawn) {
  for (const int individual : draws.SampleDistinct(v.count, v.population)) {
    const int gene = draws.Uniform(0, v.genes - 1);
    const int start = gene * Gene(v);
    const int from = draws.Uniform(1, v.head - 2);
    drawn.genes.insert(gene);
    const Codes old = ChromosomeAt(codes, v, individual);
    int found = -1;
    for (int p = from; p <= v.head - 2 && found < 0; ++p)
      if (old[static_cast<std::size_t>(start + p)] <= Functions(v)) found = p;
    if (found < 0) continue;
    const int length = draws.Uniform(1, 3);
    std::vector<Code> head(old.begin() + start + found, old.begin() + start + found + length);
    head.insert(head.end(), old.begin() + start, old.begin() + start + v.head);
    for (int p = 0; p < v.head; ++p) At(codes, v, individual, start + p) = head[static_cast<std::size_t>(p)];
  }
}

// Gene 0..genes-1; source 0..chromosome-4 anywhere in the chromosome; site
// 1..head-4 from the gene's start; length 1..3.
void IsTranspositionModel(ReferenceDraws& draws, Codes& codes, const Variant& v, Drawn& drawn) {
  for (const int individual : draws.SampleDistinct(v.count, v.population)) {
    const int gene = draws.Uniform(0, v.genes - 1);
    const int source = draws.Uniform(0, Length(v) - 4);
    const int site = draws.Uniform(1, v.head - 4);
    const int length = draws.Uniform(1, 3);
    drawn.genes.insert(gene);
    drawn.positions.insert(source);
    const int start = gene * Gene(v);
    const Codes old = ChromosomeAt(codes, v, individual);
    std::vector<Code> head(old.begin() + start, old.begin() + start + site);
    head.insert(head.end(), old.begin() + source, old.begin() + source + length);
    head.insert(head.end(), old.begin() + start + site, old.begin() + start + v.head);
    for (int p = 0; p < v.head; ++p) At(codes, v, individual, start + p) = head[static_cast<std::size_t>(p)];
  }
}

// Gene 1..genes-1 moves to the front; the genes before it follow it.
void GeneTranspositionModel(ReferenceDraws& draws, Codes& codes, const Variant& v, Drawn& drawn) {
  for (const int individual : draws.SampleDistinct(v.count, v.population)) {
    const int gene = draws.Uniform(1, v.genes - 1);
    drawn.genes.insert(gene);
    const Codes old = ChromosomeAt(codes, v, individual);
    Codes moved(old.begin() + gene * Gene(v), old.begin() + (gene + 1) * Gene(v));
    moved.insert(moved.end(), old.begin(), old.begin() + gene * Gene(v));
    moved.insert(moved.end(), old.begin() + (gene + 1) * Gene(v), old.end());
    std::copy(moved.begin(), moved.end(), codes.begin() + individual * Length(v));
  }
}

void PointMutationModel(ReferenceDraws& draws, Codes& codes, const Variant& v, Drawn& drawn) {
  const test_support::MutatedPopulation layout{v.population, v.head, v.genes, Functions(v)};
  for (const auto& [individual, position] : test_support::PointMutationModel(draws, codes, layout, v.count)) {
    drawn.genes.insert(position / Gene(v));
    drawn.positions.insert(position);
  }
}

// Entries 2j and 2j+1 exchange positions c.. with c in 1..chromosome-1.
void OnePointModel(ReferenceDraws& draws, Codes& codes, const Variant& v, Drawn& drawn) {
  const std::vector<int> chosen = draws.SampleDistinct(v.count, v.population);
  for (std::size_t pair = 0; pair + 1 < chosen.size(); pair += 2) {
    const int c = draws.Uniform(1, Length(v) - 1);
    drawn.genes.insert(c / Gene(v));
    for (int p = c; p < Length(v); ++p) std::swap(At(codes, v, chosen[pair], p), At(codes, v, chosen[pair + 1], p));
  }
}

// Two points 1..chromosome-1 each; the positions from the lower up to, not
// including, the higher change places.
void TwoPointModel(ReferenceDraws& draws, Codes& codes, const Variant& v, Drawn& drawn) {
  const std::vector<int> chosen = draws.SampleDistinct(v.count, v.population);
  for (std::size_t pair = 0; pair + 1 < chosen.size(); pair += 2) {
    const int first = draws.Uniform(1, Length(v) - 1);
    const int second = draws.Uniform(1, Length(v) - 1);
    drawn.genes.insert(first / Gene(v));
    drawn.genes.insert(second / Gene(v));
    for (int p = std::min(first, second); p < std::max(first, second); ++p)
      std::swap(At(codes, v, chosen[pair], p), At(codes, v, chosen[pair + 1], p));
  }
}

// One gene 0..genes-1 per pair, exchanged whole.
void GeneRecombinationModel(ReferenceDraws& draws, Codes& codes, const Variant& v, Drawn& drawn) {
  const std::vector<int> chosen = draws.SampleDistinct(v.count, v.population);
  for (std::size_t pair = 0; pair + 1 < chosen.size(); pair += 2) {
    const int gene = draws.Uniform(0, v.genes - 1);
    drawn.genes.insert(gene);
    for (int p = gene * Gene(v); p < (gene + 1) * Gene(v); ++p)
      std::swap(At(codes, v, chosen[pair], p), At(codes, v, chosen[pair + 1], p));
  }
}

const std::vector<Variant> kThreeGenes = {
    {"3 genes of head 5, population 100", 100, 5, 3, "AAAOOONNNIIIXXXDDDRRRMMM", 40},
    {"3 genes of head 15, population 37", 37, 15, 3, "AOIM", 30},
    {"3 genes of head 7, one function entry", 12, 7, 3, "M", 12},
};
const Variant kTwoGenesNone{"2 genes, count 0", 20, 6, 2, "AO", 0};
const Variant kTenGenes{"10 genes of head 21, every individual", 60, 21, 10, "AONIXDRM", 60};

TEST(GeneOperators, RootTranspositionWorksInTheDrawnGenesHead) {
  for (Variant v : kThreeGenes) {
    ExpectMatches(v, RootTransposition<kAnyLengths>, RootTranspositionModel);
    if (v.population == kPopulationSize)
      ExpectMatches(v, RootTransposition<kClassicPopulation>, RootTranspositionModel);
  }
  ExpectMatches(kTwoGenesNone, RootTransposition<kAnyLengths>, RootTranspositionModel);
  ExpectMatches(kTenGenes, RootTransposition<kAnyLengths>, RootTranspositionModel);
}

TEST(GeneOperators, IsTranspositionTakesItsTransposonAnywhereAndInsertsItInTheDrawnGenesHead) {
  for (Variant v : kThreeGenes) {
    ExpectMatches(v, IsTransposition<kAnyLengths>, IsTranspositionModel);
    if (v.population == kPopulationSize) ExpectMatches(v, IsTransposition<kClassicPopulation>, IsTranspositionModel);
  }
  ExpectMatches(kTwoGenesNone, IsTransposition<kAnyLengths>, IsTranspositionModel);
  ExpectMatches(kTenGenes, IsTransposition<kAnyLengths>, IsTranspositionModel);
}

TEST(GeneOperators, GeneTranspositionMovesAGeneOtherThanTheFirstToTheStart) {
  for (const Variant& v : kThreeGenes) ExpectMatches(v, GeneTransposition, GeneTranspositionModel);
  ExpectMatches(kTwoGenesNone, GeneTransposition, GeneTranspositionModel);
  // Two genes: the second is the only one to move, a draw of 1..1 all the same.
  ExpectMatches({"2 genes", 9, 4, 2, "AON", 9}, GeneTransposition, GeneTranspositionModel, false);
  ExpectMatches(kTenGenes, GeneTransposition, GeneTranspositionModel);
}

TEST(GeneOperators, PointMutationDrawsOverTheWholeChromosomeAndFindsTheHeadInItsGene) {
  for (Variant v : kThreeGenes) {
    v.count *= 5;
    ExpectMatches(v, PointMutation<kAnyLengths>, PointMutationModel);
    if (v.population == kPopulationSize) ExpectMatches(v, PointMutation<kClassicPopulation>, PointMutationModel);
  }
  ExpectMatches(kTwoGenesNone, PointMutation<kAnyLengths>, PointMutationModel);
  // 60 x 640 positions: the individual, then the position in its chromosome.
  ExpectMatches(kTenGenes, PointMutation<kAnyLengths>, PointMutationModel);
}

TEST(GeneOperators, OnePointRecombinationCrossesOverTheWholeChromosome) {
  for (Variant v : kThreeGenes) {
    ExpectMatches(v, OnePointRecombination<kAnyLengths>, OnePointModel);
    if (v.population == kPopulationSize) ExpectMatches(v, OnePointRecombination<kClassicPopulation>, OnePointModel);
  }
  ExpectMatches(kTwoGenesNone, OnePointRecombination<kAnyLengths>, OnePointModel);
  ExpectMatches(kTenGenes, OnePointRecombination<kAnyLengths>, OnePointModel);
}

TEST(GeneOperators, TwoPointRecombinationExchangesWhatLiesBetweenItsPoints) {
  for (const Variant& v : kThreeGenes) ExpectMatches(v, TwoPointRecombination, TwoPointModel);
  ExpectMatches(kTwoGenesNone, TwoPointRecombination, TwoPointModel);
  ExpectMatches(kTenGenes, TwoPointRecombination, TwoPointModel);
  // One gene: the points fall in it alone, and the draws are the same.
  ExpectMatches({"1 gene", 30, 15, 1, "AOIM", 20}, TwoPointRecombination, TwoPointModel);
}

TEST(GeneOperators, GeneRecombinationExchangesOneWholeGenePerPair) {
  for (const Variant& v : kThreeGenes) ExpectMatches(v, GeneRecombination, GeneRecombinationModel);
  ExpectMatches(kTwoGenesNone, GeneRecombination, GeneRecombinationModel);
  ExpectMatches(kTenGenes, GeneRecombination, GeneRecombinationModel);
}

// Two equal points: the draws are made and nothing changes.
TEST(GeneOperators, TwoPointRecombinationWithEqualPointsExchangesNothing) {
  const Variant v{"2 genes of head 3", 2, 3, 2, "A", 2};
  // Seeds whose two points come out equal, found by the model itself.
  int equal = 0;
  for (std::uint32_t seed = 1; seed < 400 && equal < 3; ++seed) {
    ReferenceDraws probe{seed};
    probe.SampleDistinct(2, 2);
    if (probe.Uniform(1, Length(v) - 1) != probe.Uniform(1, Length(v) - 1)) continue;
    ++equal;
    const Codes before = LayoutPopulation(v, seed + 1000);
    Codes codes = before;
    std::uint32_t state = seed;
    SharedRandomSource random(state);
    TwoPointRecombination(random, codes, ShapeOf(v));
    EXPECT_EQ(codes, before) << "seed " << seed;
    EXPECT_EQ(state, probe.state);
  }
  EXPECT_EQ(equal, 3);
}

// The population is drawn one round of `population` genes at a time: every
// root of the round, then its other head positions, then its tails.
TEST(GeneOperators, ANewPopulationIsDrawnInRoundsOfAsManyGenesAsIndividuals) {
  for (const Variant& v : {kThreeGenes[0], kThreeGenes[1], kTenGenes}) {
    SCOPED_TRACE(v.name);
    Codes actual(static_cast<std::size_t>(v.population * Length(v)));
    std::vector<char> symbols(actual.size());
    std::uint32_t state = 5;
    SharedRandomSource random(state);
    DrawRandomPopulation(random, actual, symbols, ShapeOf(v));

    ReferenceDraws draws{5};
    Codes expected(actual.size());
    for (int round = 0; round < v.genes; ++round) {
      const int first = round * v.population;  // the round's first gene in the table
      for (int g = first; g < first + v.population; ++g)
        expected[static_cast<std::size_t>(g * Gene(v))] = draws.Uniform(1, Functions(v));
      for (int g = first; g < first + v.population; ++g)
        for (int p = 1; p < v.head; ++p)
          expected[static_cast<std::size_t>(g * Gene(v) + p)] = draws.Uniform(1, Symbols(v));
      for (int g = first; g < first + v.population; ++g)
        for (int p = v.head; p < Gene(v); ++p)
          expected[static_cast<std::size_t>(g * Gene(v) + p)] = draws.Uniform(Functions(v) + 1, Symbols(v));
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(state, draws.state);
    for (std::size_t i = 0; i < actual.size(); ++i)
      ASSERT_EQ(symbols[i], ShapeOf(v).Alphabet()[static_cast<std::size_t>(actual[i] - 1)]) << i;
  }
}

// Parents are whole chromosomes of all their genes, drawn on the classic wheel.
TEST(GeneOperators, SelectionCopiesWholeChromosomes) {
  for (const Variant& v : {kThreeGenes[0], kThreeGenes[1]}) {
    SCOPED_TRACE(v.name);
    std::vector<double> fitness;
    ReferenceDraws make{8};
    for (int i = 0; i < v.population; ++i)
      fitness.push_back(make.Uniform(0, 2) == 0 ? 0.0 : 97.0 + make.Uniform(0, 31));
    const Codes before = LayoutPopulation(v, 17);
    Codes actual = before;
    std::uint32_t state = 41;
    SharedRandomSource random(state);
    ReferenceDraws draws{41};
    if (v.population == kPopulationSize)
      RouletteSelect<kClassicPopulation>(random, fitness, ComputeGenerationTotals(fitness), actual, ShapeOf(v));
    else RouletteSelect<kAnyLengths>(random, fitness, ComputeGenerationTotals(fitness), actual, ShapeOf(v));
    EXPECT_EQ(actual, test_support::RouletteModel(draws, before, fitness, Length(v)));
    EXPECT_EQ(state, draws.state);
  }
}

}  // namespace
}  // namespace gep
