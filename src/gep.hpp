// Constants of the experiment and the tables every stage shares.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gep {

inline constexpr int kRuns = 100;
inline constexpr int kGenerations = 100;
inline constexpr int kPopulationSize = 100;
inline constexpr int kMaxFitness = 128;
inline constexpr int kCaseCount = 128;
inline constexpr int kGenes = 1;
inline constexpr int kHeadLength = 15;
inline constexpr int kTailLength = 31;
inline constexpr int kGeneLength = kHeadLength + kTailLength;  // 46
inline constexpr int kFunctionCount = 24;
inline constexpr int kTerminalCount = 7;
inline constexpr int kSymbolCount = kFunctionCount + kTerminalCount;  // 31
inline constexpr int kLevels = 16;
inline constexpr int kLevelWidth = 26;
inline constexpr int kLevelSlots = kLevels * kLevelWidth;  // 416 per individual
inline constexpr int kRootTranspositionCount = 10;
inline constexpr int kIsTranspositionCount = 10;
inline constexpr int kMutationCount = 200;
inline constexpr int kRecombinationCount = 50;
inline constexpr int kPopulationPositions = kPopulationSize * kGeneLength;  // 4600

// The weighted alphabet: a symbol that fills several entries is drawn that much more often.
inline constexpr std::string_view FunctionTerminalSet = "AAAOOONNNIIIXXXDDDRRRMMMcuau1u3";

inline constexpr std::array<std::int32_t, kSymbolCount> SymbolCodes = [] {
  std::array<std::int32_t, kSymbolCount> codes{};
  for (int i = 0; i < kSymbolCount; ++i) codes[i] = i + 1;
  return codes;
}();

// Read at entries 1..3; entry 0 is never used.
inline constexpr std::array<int, 4> RootTransposonLengths = {0, 1, 2, 3};
inline constexpr std::array<int, 4> IsTransposonLengths = {0, 1, 2, 3};

using PopulationCodes = std::array<std::int32_t, kPopulationPositions>;
using PopulationSymbols = std::array<char, kPopulationPositions>;
using FitnessTable = std::array<double, kPopulationSize>;
using ValidityMarks = std::array<char, kPopulationSize>;

// The largest experiment a variant may describe.
inline constexpr int kMaxHeadLength = 21;
inline constexpr int kMaxGeneLength = 3 * kMaxHeadLength + 1;  // 64
inline constexpr int kMaxLevels = kMaxHeadLength + 1;
inline constexpr int kMaxFunctionEntries = 64;
inline constexpr int kMaxSymbolCount = kMaxFunctionEntries + kTerminalCount;
inline constexpr int kMaxPopulationSize = 1000;
inline constexpr std::string_view kTerminalEntries = FunctionTerminalSet.substr(kFunctionCount);

// The numbers of one experiment. Default-constructed, it is the classic one;
// a variant changes some of them and every rule reads them from here.
struct Shape {
  int runs = kRuns;
  int generations = kGenerations;
  int population = kPopulationSize;
  int head = kHeadLength;
  int mutations = kMutationCount;
  int isTranspositions = kIsTranspositionCount;
  int rootTranspositions = kRootTranspositionCount;
  int recombinations = kRecombinationCount;
  int functionCount = kFunctionCount;
  // The function entries, then the seven terminal entries.
  std::array<char, kMaxSymbolCount> alphabet = [] {
    std::array<char, kMaxSymbolCount> entries{};
    for (std::size_t i = 0; i < FunctionTerminalSet.size(); ++i) entries[i] = FunctionTerminalSet[i];
    return entries;
  }();

  // No function takes more than three arguments, so 2h + 1 tail positions
  // complete any head.
  constexpr int TailLength() const { return 2 * head + 1; }
  constexpr int GeneLength() const { return head + TailLength(); }
  constexpr int SymbolCount() const { return functionCount + kTerminalCount; }
  constexpr int PopulationPositions() const { return population * GeneLength(); }
  constexpr std::string_view Alphabet() const {
    return std::string_view(alphabet.data(), static_cast<std::size_t>(SymbolCount()));
  }
};

// The head of a chromosome of `geneLength` = 3 * head + 1 positions.
constexpr int HeadLengthOfGene(int geneLength) { return (geneLength - 1) / 3; }
// A function stands no deeper than its position and only the head holds
// them, so head + 1 levels hold every expression (16 in the classic).
constexpr int LevelsOfHead(int head) { return head + 1; }

// The alphabet of `functions` (1..kMaxFunctionEntries function letters) followed by the terminals.
constexpr void SetFunctionEntries(Shape& shape, std::string_view functions) {
  shape.functionCount = static_cast<int>(functions.size());
  std::size_t i = 0;
  for (const char f : functions) shape.alphabet[i++] = f;
  for (const char t : kTerminalEntries) shape.alphabet[i++] = t;
}

inline constexpr char kEmptySlot = '#';
inline constexpr char kValidMark = 'T';
inline constexpr char kRejectedMark = 'E';

}  // namespace gep
