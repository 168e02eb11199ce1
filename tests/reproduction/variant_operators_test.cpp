// The operators at other numbers than the classic ones, each against a model
// written from the rules alone: the same population and the same number of
// raw values used.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/rules.hpp"
#include "reproduction/is_transposition.hpp"
#include "reproduction/point_mutation.hpp"
#include "reproduction/recombination.hpp"
#include "reproduction/root_transposition.hpp"
#include "reproduction/selection.hpp"
#include "support/experiment_fixture.hpp"
#include "support/point_mutation_model.hpp"

namespace gep {
namespace {

using test_support::ReferenceDraws;
using Codes = std::vector<Code>;

struct Variant {
  std::string name;
  int population, head;
  std::string functions;
  int count;  // of the operator under test
};

// All four operator counts take v.count, so whichever operator a test runs uses the variant's
// count.
Shape ShapeOf(const Variant& v) {
  Shape shape;
  shape.population = v.population;
  shape.head = v.head;
  SetFunctionEntries(shape, v.functions);
  shape.mutations = shape.isTranspositions = shape.rootTranspositions = shape.recombinations = v.count;
  return shape;
}

// A head of h with functions of up to three arguments needs a tail of 2h + 1, giving 3h + 1
// positions per gene.
int Gene(const Variant& v) { return 3 * v.head + 1; }
int Functions(const Variant& v) { return static_cast<int>(v.functions.size()); }
// Codes 1 to Functions(v) are functions and the next 7 are terminals.
int Symbols(const Variant& v) { return Functions(v) + 7; }

// Function codes at the root, any code elsewhere in the head, terminal codes
// in the tail, from the test's own generator.
Codes LayoutPopulation(const Variant& v, std::uint32_t seed) {
  ReferenceDraws draws{seed};
  // Individuals are stored one after another, each taking Gene(v) positions.
  Codes codes(static_cast<std::size_t>(v.population * Gene(v)));
  for (int i = 0; i < v.population; ++i)
    for (int p = 0; p < Gene(v); ++p)
      codes[static_cast<std::size_t>(i * Gene(v) + p)] = p == 0       ? draws.Uniform(1, Functions(v))
                                                         : p < v.head ? draws.Uniform(1, Symbols(v))
                                                                      : draws.Uniform(Functions(v) + 1, Symbols(v));
  return codes;
}

template <class Operator, class Model>
void ExpectOperatorMatchesModel(const Variant& v, Operator op, Model model) {
  // Two seeds per variant, each seeding both the program's generator and the model's.
  for (const std::uint32_t seed : {3u, 1234567u}) {
    SCOPED_TRACE(v.name + ", seed " + std::to_string(seed));
    const Codes before = LayoutPopulation(v, seed);
    Codes actual = before, expected = before;
    std::uint32_t state = seed;
    SharedRandomSource random(state);
    ReferenceDraws draws{seed};
    // The operator and the model get separate copies of the same population.
    op(random, actual, ShapeOf(v));
    model(draws, expected, v);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(state, draws.state) << "a different number of raw values";
    if (v.count == 0) {
      // A count of 0 must leave the generator's state exactly at the seed.
      EXPECT_EQ(state, seed) << "a count of 0 draws nothing";
    }
  }
}

// Indexes the flat layout: individual-major, then position within the gene.
Code& At(Codes& codes, const Variant& v, int individual, int position) {
  return codes[static_cast<std::size_t>(individual * Gene(v) + position)];
}

void PointMutationModel(ReferenceDraws& draws, Codes& codes, const Variant& v) {
  test_support::PointMutationModel(draws, codes, {v.population, v.head, 1, Functions(v)}, v.count);
}

// One function plus 7 terminals gives hi = 8, hence modulus 10; 1057 × 31 = 32767 positions, which
// a single 15-bit raw value still covers, while 600 × 64 = 38400 exceeds it.
TEST(VariantOperators, PointMutationMakesExactlyItsCountOfMutations) {
  const std::vector<Variant> variants = {
      {"population 7, head 3, one function entry (codes drawn modulo 10)", 7, 3, "M", 5},
      {"no mutation at all", 100, 15, "AAAOOONNNIIIXXXDDDRRRMMM", 0},
      {"64 function entries, head 5", 200, 5, std::string(64, 'X'), 300},
      {"38400 positions: individual, then position", 600, 21, "AOIM", 50},
      {"exactly 32767 positions: still one draw", 1057, 10, "AOIM", 40},
  };
  for (const Variant& v : variants) ExpectOperatorMatchesModel(v, PointMutation<kAnyLengths>, PointMutationModel);
}

// source 0..gene-4, site 1..head-4, length 1..3, after the gene draw of 0..0.
void IsTranspositionModel(ReferenceDraws& draws, Codes& codes, const Variant& v) {
  // The chosen individuals are distinct, in the order they were accepted, and each is transposed
  // once.
  for (const int individual : draws.SampleDistinct(v.count, v.population)) {
    // With one gene the gene draw is always 0, but it still consumes raw values, which the state
    // check counts.
    draws.Uniform(0, 0);
    // Source at most gene - 4 and length at most 3 keep the copied segment inside the gene.
    const int source = draws.Uniform(0, Gene(v) - 4);
    const int site = draws.Uniform(1, v.head - 4);
    const int length = draws.Uniform(1, 3);
    // The segment is read from the gene as it was before the insertion.
    const Codes old(codes.begin() + individual * Gene(v), codes.begin() + (individual + 1) * Gene(v));
    // The new head is old[0, site) plus the segment plus old[site, head); whatever is pushed past
    // the head length is dropped and the tail is never touched.
    std::vector<Code> head(old.begin(), old.begin() + site);
    head.insert(head.end(), old.begin() + source, old.begin() + source + length);
    head.insert(head.end(), old.begin() + site, old.begin() + v.head);
    for (int p = 0; p < v.head; ++p) At(codes, v, individual, p) = head[static_cast<std::size_t>(p)];
  }
}

TEST(VariantOperators, IsTranspositionChoosesItsCountAndKeepsTheHeadLength) {
  const std::vector<Variant> variants = {
      {"head 5: the only site is 1", 9, 5, "AOIM", 4},
      {"head 21, population 300", 300, 21, "AAAOOONNNIIIXXXDDDRRRMMM", 300},
      {"none", 50, 8, "AO", 0},
  };
  for (const Variant& v : variants) ExpectOperatorMatchesModel(v, IsTransposition<kAnyLengths>, IsTranspositionModel);
}

// start 1..head-2; the first function code from there up to head-2 (the last
// head position is never looked at); then its length 1..3.
void RootTranspositionModel(ReferenceDraws& draws, Codes& codes, const Variant& v) {
  for (const int individual : draws.SampleDistinct(v.count, v.population)) {
    // The same fixed gene draw as in IS transposition precedes the start.
    draws.Uniform(0, 0);
    const int start = draws.Uniform(1, v.head - 2);
    const Codes old(codes.begin() + individual * Gene(v), codes.begin() + (individual + 1) * Gene(v));
    int found = -1;
    for (int p = start; p <= v.head - 2 && found < 0; ++p)
      if (old[static_cast<std::size_t>(p)] <= Functions(v)) found = p;
    // When no function is found no length is drawn, so this individual uses one raw value fewer.
    if (found < 0) continue;
    const int length = draws.Uniform(1, 3);
    // The segment starting at the found function becomes the new root and the old head shifts
    // right, truncated to the head length, so the root stays a function.
    std::vector<Code> head(old.begin() + found, old.begin() + found + length);
    head.insert(head.end(), old.begin(), old.begin() + v.head);
    for (int p = 0; p < v.head; ++p) At(codes, v, individual, p) = head[static_cast<std::size_t>(p)];
  }
}

TEST(VariantOperators, RootTranspositionSearchesUpToTheLastButOneHeadPosition) {
  const std::vector<Variant> variants = {
      {"head 3: start and search end at 1", 6, 3, "M", 6},
      {"head 4, one function among many terminals", 40, 4, "N", 40},
      {"head 21", 150, 21, "AOXM", 30},
      {"none", 10, 6, "A", 0},
  };
  for (const Variant& v : variants)
    ExpectOperatorMatchesModel(v, RootTransposition<kAnyLengths>, RootTranspositionModel);
}

// Entries 2j and 2j+1 of the chosen list exchange positions c.. with c in 1..gene-1.
void RecombinationModel(ReferenceDraws& draws, Codes& codes, const Variant& v) {
  // Individuals are paired in the order chosen; with an odd count the last one is left unpaired.
  const std::vector<int> chosen = draws.SampleDistinct(v.count, v.population);
  for (std::size_t pair = 0; pair + 1 < chosen.size(); pair += 2) {
    // The point is at least 1, so the root is never exchanged and at least one position always is.
    const int c = draws.Uniform(1, Gene(v) - 1);
    for (int p = c; p < Gene(v); ++p) std::swap(At(codes, v, chosen[pair], p), At(codes, v, chosen[pair + 1], p));
  }
}

TEST(VariantOperators, RecombinationPairsItsCountOfIndividuals) {
  const std::vector<Variant> variants = {
      {"the whole population of 2", 2, 3, "M", 2},
      {"every individual of 7 but one", 7, 9, "AOM", 6},
      {"1000 individuals of head 21", 1000, 21, "AAAOOONNNIIIXXXDDDRRRMMM", 1000},
      {"none", 30, 15, "I", 0},
  };
  for (const Variant& v : variants)
    ExpectOperatorMatchesModel(v, OnePointRecombination<kAnyLengths>, RecombinationModel);
}

TEST(VariantOperators, SelectionDrawsOneParentPerIndividualOnAWheelOfTenValuesEach) {
  struct Case {
    int population, head;
  };
  // Sizes from 2 to 1000 individuals give wheels of about 10 values each, so their upper bounds
  // fall under different moduli.
  for (const Case c : {Case{2, 3}, Case{7, 5}, Case{277, 21}, Case{1000, 15}}) {
    SCOPED_TRACE(testing::Message() << "population " << c.population);
    // Selection has no count of its own, so 0 is passed.
    const Variant v{"", c.population, c.head, "AOIM", 0};
    ReferenceDraws make{77};
    std::vector<double> fitness;
    for (int i = 0; i < c.population; ++i) {
      // Kinds 0 and 1 give fitness 0 and 1; kinds 2 and 3 give 97 to 128.
      const int kind = make.Uniform(0, 3);
      fitness.push_back(kind == 0 ? 0.0 : kind == 1 ? 1.0 : 97.0 + make.Uniform(0, 31));
    }
    // Individual 0 is forced to 128, so the wheel always has a positive share.
    fitness[0] = 128.0;
    const Codes before = LayoutPopulation(v, 5);
    Codes actual = before;
    std::uint32_t state = 31;
    SharedRandomSource random(state);
    ReferenceDraws draws{31};
    RouletteSelect<kAnyLengths>(random, fitness, ComputeGenerationTotals(fitness), actual, ShapeOf(v));
    // The model builds its wheel with 10 values per individual and copies whole genes of Gene(v)
    // positions.
    EXPECT_EQ(actual, test_support::RouletteModel(draws, before, fitness, Gene(v)));
    EXPECT_EQ(state, draws.state);
  }
}

}  // namespace
}  // namespace gep
