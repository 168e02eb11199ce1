// The numbers of one experiment, and the table of the settings that name them:
// what a variant may change, its classic value and its range. The rules that
// derive further numbers from a shape are in base/rules.hpp.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/symbols.hpp"
#include "gep.hpp"

namespace gep {

// Default-constructed, the classic experiment. Every stage reads its numbers
// from here; nothing below the driver assumes the classic ones.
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
  // The function entries, then the seven terminal entries; zero after them, so
  // that two shapes of the same entries compare equal.
  std::array<char, kMaxSymbolCount> alphabet = [] {
    std::array<char, kMaxSymbolCount> entries{};
    for (std::size_t i = 0; i < FunctionTerminalSet.size(); ++i) entries[i] = FunctionTerminalSet[i];
    return entries;
  }();

  constexpr int SymbolCount() const { return functionCount + kTerminalCount; }
  constexpr std::string_view Alphabet() const {
    return std::string_view(alphabet.data(), static_cast<std::size_t>(SymbolCount()));
  }
  constexpr std::string_view Functions() const { return Alphabet().substr(0, static_cast<std::size_t>(functionCount)); }

  // Setting by setting in the table's order, the function letters as text, so
  // that variants sort the way they are listed.
  constexpr std::strong_ordering operator<=>(const Shape& other) const {
    for (const int Shape::*field : {&Shape::runs, &Shape::generations, &Shape::population, &Shape::head,
                                    &Shape::mutations, &Shape::isTranspositions, &Shape::rootTranspositions,
                                    &Shape::recombinations})
      if (const auto order = this->*field <=> other.*field; order != 0) return order;
    return Functions().compare(other.Functions()) <=> 0;
  }
  constexpr bool operator==(const Shape& other) const { return (*this <=> other) == 0; }
};

inline constexpr std::string_view kClassicFunctions = FunctionTerminalSet.substr(0, kFunctionCount);
inline constexpr std::string_view kTerminalEntries = FunctionTerminalSet.substr(kFunctionCount);

// The function letters a variant may draw its entries from: every function of
// the symbol table once, in the classic alphabet's order ("AONIXDRM").
inline constexpr std::array<char, kSymbols.size() - kCellCount> kFunctionLetterTable = [] {
  std::array<char, kSymbols.size() - kCellCount> letters{};
  std::size_t count = 0;
  for (const char letter : kClassicFunctions)
    if (std::string_view(letters.data(), count).find(letter) == std::string_view::npos) letters[count++] = letter;
  return letters;
}();
inline constexpr std::string_view kFunctionLetters(kFunctionLetterTable.data(), kFunctionLetterTable.size());

// The function entries `functions` (1..kMaxFunctionEntries letters), then the terminals.
constexpr void SetFunctionEntries(Shape& shape, std::string_view functions) {
  shape.functionCount = static_cast<int>(functions.size());
  shape.alphabet.fill('\0');
  std::size_t i = 0;
  for (const char f : functions) shape.alphabet[i++] = f;
  for (const char t : kTerminalEntries) shape.alphabet[i++] = t;
}

// One setting of a variant. A count is a whole number lo..hi (a bound one no
// more than the population); the function entries are lo..hi letters of
// kFunctionLetters.
struct Setting {
  std::string_view name;
  int Shape::*count;  // null for the function entries
  int lo;
  int hi;
  bool boundByPopulation;
  bool even;
};

// In the order in which the guide, the records and the summaries list them.
inline constexpr std::array<Setting, 9> kSettings = {{
    {"runs", &Shape::runs, 1, 1000, false, false},
    {"generations", &Shape::generations, 1, 1000, false, false},
    {"population", &Shape::population, 2, kMaxPopulationSize, false, false},
    {"head", &Shape::head, 3, kMaxHeadLength, false, false},
    {"mutations", &Shape::mutations, 0, 100000, false, false},
    {"is_transpositions", &Shape::isTranspositions, 0, kMaxPopulationSize, true, false},
    {"root_transpositions", &Shape::rootTranspositions, 0, kMaxPopulationSize, true, false},
    {"recombinations", &Shape::recombinations, 0, kMaxPopulationSize, true, true},
    {"functions", nullptr, 1, kMaxFunctionEntries, false, false},
}};

const Setting* FindSetting(std::string_view name);

// What the setting may be, as messages and the guide state it:
// "1..1000", "even, 0..population", "1..64 letters from AONIXDRM".
std::string AllowedRange(const Setting& setting);

// The value as text: digits, or the function letters.
std::string SettingText(const Shape& shape, const Setting& setting);

// Why the value of one setting is out of its range, or nothing. With a
// population, a bound count is judged against it; without, against the
// largest one. The message names the setting, its value and its range.
std::optional<std::string> SettingProblem(const Shape& shape, const Setting& setting,
                                          std::optional<int> population);

// Why these letters cannot be the function entries, or nothing: to be asked
// before they are set, as a shape holds no more than kMaxFunctionEntries.
std::optional<std::string> FunctionsProblem(std::string_view functions);

}  // namespace gep
