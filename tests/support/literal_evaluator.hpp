// A deliberately literal, slow rendering of the translation into expression
// levels, the terminal coverage check and the case-by-case evaluation: the
// 416-character grids, doubles, one fitness case at a time and the two level
// cursors. The compact and bit-parallel code is checked against it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/rules.hpp"
#include "fitness/fitness_cases.hpp"
#include "gep.hpp"
#include "support/classic_sizes.hpp"

namespace gep::literal {

inline constexpr int kGridChars = kPopulationSize * kLevelSlots;     // 41,600
inline constexpr int kResponseCount = kPopulationSize * kCaseCount;  // 12,800

using Grid = std::array<char, kLevelSlots>;  // level L, slot j at 26 L + j
using PopulationGrids = std::array<char, kGridChars>;
using IndividualResponses = std::array<std::uint16_t, kCaseCount>;
using PopulationResponses = std::array<std::uint16_t, kResponseCount>;  // row per individual
using Cases = std::span<const FitnessCase, kCaseCount>;

// The number of arguments of a symbol, written from the function list rather
// than read from the production tables: 0 for a cell.
int ArityOf(char symbol);

// Fills with "#", then places the symbols level by level, at most 26 to a level.
Grid TranslateChromosome(std::span<const char, kGeneLength> chromosome);
// The same for a gene of any head: head + 1 levels of 26 slots.
std::vector<char> TranslateGene(std::span<const char> gene, int head);
void TranslatePopulation(const PopulationSymbols& symbols, PopulationGrids& grids);

// Clears every grid whose expressed nodes lack one of the seven terminal
// entries; returns the number of roots that are not "#".
int CheckCoverage(PopulationGrids& grids);

// Sets every mark, and fills the response rows of the individuals marked "T";
// the rows of the others are left as they were. An argument read from a "#"
// slot counts as 0.
void EvaluatePopulation(std::span<const char, kGridChars> grids, Cases cases, ValidityMarks& marks,
                        std::span<std::uint16_t, kResponseCount> responses);

// The same evaluation for one grid, whatever its root.
IndividualResponses EvaluateIndividual(const Grid& grid, Cases cases);
// For a grid of any number of levels of 26 slots.
IndividualResponses EvaluateGrid(std::span<const char> grid, Cases cases);

// A chromosome from its first symbols, the remaining positions filled with `fill`.
std::array<char, kGeneLength> ChromosomeFrom(std::string_view prefix, char fill = 'c');

}  // namespace gep::literal
