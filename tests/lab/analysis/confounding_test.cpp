#include "lab/analysis/confounding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gep::lab {
namespace {

Shape With(int population, int head, int mutations = 200, int recombinations = 50) {
  Shape s;
  s.population = population;
  s.head = head;
  s.mutations = mutations;
  s.recombinations = recombinations;
  return s;
}

// The population with the counts its rates give: a mutation rate of 1/23 per
// position (2 per individual of 46), and, with `all`, a transposition rate of
// 0.1 and a recombination rate of 0.5 per individual.
Shape WithRates(int population, bool all) {
  Shape s = With(population, 15, population * 2);
  s.mutationRate = kRateScale / 23;
  if (all) {
    s.isTranspositions = s.rootTranspositions = population / 10;
    s.isRate = s.rootRate = kRateScale / 10;
    s.recombinations = population / 2;
    s.recombinationRate = kRateScale / 2;
  }
  return s;
}

TEST(ConfoundingNote, NamesStudiesWhoseOperatorRatesMoveWithTheVariedSetting) {
  const struct {
    const char* name;
    std::vector<Shape> shapes;
    const char* note;  // "" for none
  } cases[] = {
      // 200 / (50 x 46) = 0.0870, 200 / (200 x 46) = 0.0217.
      {"population",
       {With(50, 15), With(100, 15), With(200, 15)},
       "Confounded: the population varies while the operator counts per generation stay fixed (mutations=200 "
       "is_transpositions=10 root_transpositions=10 recombinations=50), so the operator rates change with it: from "
       "0.0217 to 0.0870 mutations per position; a difference between the variants is not one of the population "
       "alone."},
      // Only the mutations fall among more or fewer positions: 200 / (100 x 22) = 0.0909, 200 / (100 x 64) = 0.0312.
      {"head",
       {With(100, 7), With(100, 21)},
       "Confounded: the head varies while the operator counts per generation stay fixed (mutations=200), so the "
       "operator rates change with it: from 0.0312 to 0.0909 mutations per position; a difference between the "
       "variants is not one of the head alone."},
      // Mutations scaled with the head: the transpositions do not depend on it, so nothing is fixed that matters.
      {"head with its mutations", {With(100, 7, 100), With(100, 21, 300)}, ""},
      // The population varies with every count but the recombinations: they alone are named, without a mutation rate.
      {"population with most counts",
       {With(50, 15, 100, 20),
        [] {
          Shape s = With(100, 15, 200, 20);
          s.isTranspositions = 20;
          s.rootTranspositions = 20;
          return s;
        }()},
       "Confounded: the population varies while the operator counts per generation stay fixed (recombinations=20), "
       "so the operator rates change with it; a difference between the variants is not one of the population "
       "alone."},
      // Every operator given as a rate keeps its intensity as the population varies.
      {"population with rates", {WithRates(50, true), WithRates(100, true), WithRates(200, true)}, ""},
      // A mutation rate alone: the other counts are fixed, and no mutation rate moves.
      {"population with a mutation rate",
       {WithRates(50, false), WithRates(200, false)},
       "Confounded: the population varies while the operator counts per generation stay fixed (is_transpositions=10 "
       "root_transpositions=10 recombinations=50), so the operator rates change with it; a difference between the "
       "variants is not one of the population alone."},
      {"mutations alone", {With(100, 15, 50), With(100, 15, 800)}, ""},
      // Genes and head together, as a study of genes at a near chromosome length
      // makes them: 200 / (100 x 46) = 0.0435, 200 / (100 x 48) = 0.0417.
      {"genes and head",
       {With(100, 15),
        [] {
          Shape s = With(100, 5);
          s.genes = 3;
          return s;
        }()},
       "Confounded: the head and genes vary while the operator counts per generation stay fixed (mutations=200), so "
       "the operator rates change with them: from 0.0417 to 0.0435 mutations per position; a difference between the "
       "variants is not one of the head and genes alone."},
      // The genes alone, at one head: 200 / (100 x 46) = 0.0435, 200 / (100 x 138) = 0.0145.
      {"genes alone",
       {With(100, 15),
        [] {
          Shape s = With(100, 15);
          s.genes = 3;
          return s;
        }()},
       "Confounded: the genes vary while the operator counts per generation stay fixed (mutations=200), so the "
       "operator rates change with them: from 0.0145 to 0.0435 mutations per position; a difference between the "
       "variants is not one of the genes alone."},
      // The population, with the counts of the operators of genes fixed too.
      {"population of two genes",
       [] {
         std::vector<Shape> shapes = {With(50, 15, 100, 24), With(100, 15, 200, 24)};
         for (Shape& s : shapes)
           s.genes = 2, s.geneRecombinations = 10, s.isTranspositions = s.rootTranspositions = s.population / 10;
         return shapes;
       }(),
       "Confounded: the population varies while the operator counts per generation stay fixed (recombinations=24 "
       "gene_recombinations=10), so the operator rates change with it; a difference between the variants is not one "
       "of the population alone."},
      {"one variant", {With(50, 15)}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto note = ConfoundingNote(c.shapes);
    EXPECT_EQ(note.value_or(""), c.note);
  }
}

}  // namespace
}  // namespace gep::lab
