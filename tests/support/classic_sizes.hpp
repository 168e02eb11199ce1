// Tables of the classic experiment's sizes, as tests and benchmarks build
// them; the engine sizes its tables from the shape.
#pragma once

#include <array>

#include "expression/evaluate.hpp"
#include "expression/translation.hpp"
#include "gep.hpp"

namespace gep {

inline constexpr int kLevelSlots = kLevels * kLevelWidth;                   // 416 per individual
inline constexpr int kPopulationPositions = kPopulationSize * kGeneLength;  // 4600

inline constexpr std::array<Code, kSymbolCount> SymbolCodes = [] {
  std::array<Code, kSymbolCount> codes{};
  for (int i = 0; i < kSymbolCount; ++i) codes[i] = static_cast<Code>(i + 1);
  return codes;
}();

using PopulationCodes = std::array<Code, kPopulationPositions>;
using PopulationSymbols = std::array<char, kPopulationPositions>;
using FitnessTable = std::array<double, kPopulationSize>;
using ValidityMarks = std::array<char, kPopulationSize>;
// With several genes a chromosome has one expression per gene, its genes in order.
using PopulationExpressions = std::array<Expression, kPopulationSize>;
using ResponseTables = std::array<TruthTable, kPopulationSize>;

}  // namespace gep
