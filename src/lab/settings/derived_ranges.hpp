// The numbers the classic rules fix for a head of 15, a population of 100 and
// 24 function entries, derived for any settings. With the classic settings
// every number is the classic one; docs/variants.md explains each rule.
#pragma once

#include "lab/settings/settings.hpp"

namespace gep::lab {

// A closed interval of a random draw.
struct DrawRange {
  int lo = 0;
  int hi = 0;
  bool Empty() const { return lo > hi; }
  bool operator==(const DrawRange&) const = default;
};

// The draws reduce a raw value of 0..32767, so no single draw reaches beyond it.
inline constexpr int kLargestSingleDraw = 32767;
inline constexpr int kLevelWidthLimit = 26;
inline constexpr int kTranspositionLengthIndexMax = 3;

struct DerivedRanges {
  // Chromosome and alphabet.
  int headLength = 0;
  int tailLength = 0;   // 2 * head + 1
  int geneLength = 0;   // 3 * head + 1
  int functionCount = 0;
  int terminalCount = 0;
  int symbolCount = 0;
  int populationPositions = 0;  // population * geneLength

  // Expression grid: head + 1 levels of 26 slots.
  int levels = 0;
  int levelWidth = 0;
  int levelSlots = 0;

  // Totals, selection and the success rate.
  double meanFitnessFactor = 0.0;  // 1 / population: MeanFitness is the mean fitness
  double rouletteScale = 0.0;      // 10 * population wheel values
  double successRateFactor = 0.0;  // 1 / runs

  // A new random population.
  DrawRange rootCode;  // 1..F
  DrawRange headCode;  // 1..F+7, the other head positions
  DrawRange tailCode;  // F+1..F+7

  // Distinct individuals for the transpositions and recombination.
  DrawRange individual;  // 0..population-1

  // Root transposition: the search runs from the start to rootStart.hi.
  DrawRange rootStart;  // 1..head-2

  // Insertion-sequence transposition.
  DrawRange isSource;  // 0..gene-4
  DrawRange isSite;    // 1..head-4
  DrawRange transposonLengthIndex;  // 1..3, both transpositions

  // Point mutation. A population of at most 32767 positions draws each
  // position with one draw of 1..positions; a larger one draws the individual
  // and then the position in its chromosome.
  DrawRange mutationPosition;  // 1..population*gene
  bool mutationSplitDraw = false;
  DrawRange mutationIndividual;    // 0..population-1, split draw only
  DrawRange mutationGenePosition;  // 0..gene-1, split draw only
  DrawRange mutationHeadCode;      // 1..F+7
  DrawRange mutationTailCode;      // F+1..F+7

  // One-point recombination.
  DrawRange crossoverPoint;  // 1..gene-1
  int recombinationPairs = 0;
};

// Pure: assumes settings that passed ValidateSettings.
DerivedRanges DeriveRanges(const Settings& settings);

// Throws LabError naming the rule when a combination of settings leaves a rule
// without a value to draw, or makes the terminal coverage check impossible to
// pass (every generation would start again for ever).
void ValidateDerivedRanges(const Settings& settings);

// The modulus the draw of a range ending at hi reduces by: 10, 100, 1000 or
// 10000; 0 for the unreduced raw value (hi 10000..32768); -1 when hi is beyond
// every sampler.
int SamplerModulus(int hi);

// The most leaves (terminal nodes) an expression can have with this head and
// function set: 1 + head * (largest arity - 1).
int MostLeaves(int head, std::string_view functions);

}  // namespace gep::lab
