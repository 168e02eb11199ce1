// The numbers every rule derives from a shape, one function per rule: the
// range of every random draw the operators make, and the checks a shape must
// pass to run. The chromosome's lengths and levels are in gep.hpp. With the
// classic shape each gives the classic number.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/shape.hpp"
#include "base/symbols.hpp"

namespace gep {

// A closed interval of a random draw.
struct DrawRange {
  int lo = 0;
  int hi = 0;
  constexpr bool Empty() const { return lo > hi; }
  constexpr bool operator==(const DrawRange&) const = default;
};

// The genes of a chromosome follow one another, each of the shape's head and tail.
constexpr int ChromosomeLength(const Shape& shape) { return shape.genes * GeneLength(shape.head); }
constexpr int GeneStart(int gene, int head) { return gene * GeneLength(head); }
constexpr int PopulationPositions(const Shape& shape) { return shape.population * ChromosomeLength(shape); }

// Codes of a new random population: a function at the root, any symbol in
// the rest of the head, a terminal in the tail.
constexpr DrawRange RootCodes(const Shape& shape) { return {1, shape.functionCount}; }
constexpr DrawRange HeadCodes(const Shape& shape) { return {1, shape.SymbolCount()}; }
constexpr DrawRange TailCodes(const Shape& shape) { return {shape.functionCount + 1, shape.SymbolCount()}; }

// The gene a transposition works in, or whose place gene recombination
// exchanges: any of them. With one gene always 0, but the index is drawn.
constexpr DrawRange GeneIndices(int genes) { return {0, genes - 1}; }
// Gene transposition moves a gene other than the first to the chromosome's start.
constexpr DrawRange TransposedGenes(int genes) { return {1, genes - 1}; }

// Both transpositions draw an index 1..3 into their table of lengths; entry 0
// is never read.
inline constexpr std::array<int, 4> RootTransposonLengths = {0, 1, 2, 3};
inline constexpr std::array<int, 4> IsTransposonLengths = {0, 1, 2, 3};
constexpr DrawRange TransposonLengthIndices() { return {1, 3}; }

// Root transposition searches from a start 1..head-2 to the head's
// second-to-last position: 1..13, counted from the drawn gene's start.
constexpr DrawRange RootTransposonStarts(int head) { return {1, head - 2}; }

// Insertion-sequence transposition. A transposon comes from anywhere in the
// chromosome; one of the longest length ends before the chromosome's last
// position, and one inserted at the last site of the drawn gene's head leaves
// the code found there inside that head: 0..42 and 1..11 (from the gene's start).
constexpr DrawRange IsTransposonSources(int head, int genes) {
  return {0, genes * GeneLength(head) - 1 - IsTransposonLengths.back()};
}
constexpr DrawRange IsTransposonSites(int head) { return {1, head - 1 - IsTransposonLengths.back()}; }

// Point mutation draws a position 1..population*chromosome (1..4600) with one
// draw while that fits the raw value 0..32767; beyond it, the individual and
// then the position in its chromosome.
inline constexpr int kLargestSingleDraw = 32767;
constexpr DrawRange MutationPositions(const Shape& shape) { return {1, PopulationPositions(shape)}; }
constexpr bool MutationPositionIsSplit(const Shape& shape) { return PopulationPositions(shape) > kLargestSingleDraw; }
constexpr DrawRange MutationIndividuals(const Shape& shape) { return {0, shape.population - 1}; }
constexpr DrawRange MutationPositionsInChromosome(const Shape& shape) { return {0, ChromosomeLength(shape) - 1}; }
// A mutated head position may take any symbol, a tail position a terminal:
// which one it is follows from the position within its gene.
constexpr DrawRange MutationCodes(int positionInGene, const Shape& shape) {
  return {positionInGene < shape.head ? 1 : shape.functionCount + 1, shape.SymbolCount()};
}

// One-point recombination: each child keeps at least its own root and takes
// at least the other's last position: 1..45, over the whole chromosome. Each
// of the two points of two-point recombination is drawn from the same range.
constexpr DrawRange CrossoverPoints(int head, int genes) { return {1, genes * GeneLength(head) - 1}; }

// The wheel has 10 values per individual, 1000 for 100: an individual owns no
// value exactly when its share of the total fitness is below a tenth of an
// even share, whatever the population.
inline constexpr int kRouletteValuesPerIndividual = 10;
constexpr double RouletteScale(int population) {
  return static_cast<double>(kRouletteValuesPerIndividual * population);
}
inline constexpr double kRouletteScale = RouletteScale(kPopulationSize);  // 1000.0

// The most terminals an expression of this head and function entries can
// hold: every function node adds arity - 1 leaves to a lone terminal's one.
// The linked expression of several genes holds the sum of theirs.
int MostLeaves(int head, std::string_view functions);

// The cells among these letters, bit k for the cell of column k (c is bit 0).
constexpr unsigned CellMask(std::string_view letters) {
  unsigned mask = 0;
  for (const char letter : letters)
    if (const int row = SymbolRow(letter); row < kCellCount) mask |= 1u << row;
  return mask;
}
// What the terminal coverage check asks every expression to hold: each
// distinct terminal of the alphabet, or nothing.
constexpr unsigned CoveredCells(const Shape& shape) { return shape.coverAll ? CellMask(shape.Terminals()) : 0u; }

// The count a rate setting gives at this shape's population and head:
// round(rate x population x chromosome length) per position, round(rate x
// population) per individual, or the even number nearest rate x population,
// the lower one on a tie. Exact: the rate is a decimal of at most nine places.
std::int64_t CountOfRate(const Shape& shape, const Setting& rate);
// Every count whose rate is given, set from its rate.
void SetCountsFromRates(Shape& shape);

// The cells the target depends on that the terminals lack, in column order
// ("b2"): no expression can then reproduce it.
std::string MissingTargetCells(const Shape& shape);

// Why `linking` cannot be given with one gene: there is nothing to join.
std::string LinkingWithOneGeneProblem(char linking);

// The hit threshold a shape has unless one is given: with density fitness a
// rule that answers 0 everywhere already classifies about half the rows, so
// every row counts there.
constexpr int DefaultHitThreshold(const Shape& shape) {
  return shape.fitness == FitnessKind::kDensity ? 0 : kHitThreshold;
}

// Why the shape cannot run: a setting out of its range (the population first,
// as the bound counts depend on it), or a combination that leaves a rule
// without a value to draw or no expression able ever to pass the terminal
// coverage check. Nothing when it can run.
std::optional<std::string> ShapeProblem(const Shape& shape);

}  // namespace gep
