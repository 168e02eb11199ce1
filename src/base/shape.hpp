// The numbers of one experiment, and the table of the settings that name them:
// what a variant may change, its classic value and its range. The rules that
// derive further numbers from a shape are in base/rules.hpp.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/symbols.hpp"
#include "base/target_rule.hpp"
#include "gep.hpp"

namespace gep {

// A rate that was not given: the count is given or classic.
inline constexpr std::int64_t kNoRate = -1;
// Rates are kept exactly, in billionths: "0.05" is 50000000.
inline constexpr std::int64_t kRateScale = 1000000000;
// The largest rate a setting takes: 1000.
inline constexpr std::int64_t kMaxRate = 1000 * kRateScale;

// The functions that may join the genes of a chromosome, in the order variants
// sort by: the default first.
inline constexpr std::string_view kLinkingLetters = "AOXDR";
inline constexpr char kDefaultLinking = 'A';
constexpr std::size_t LinkingOrder(char letter) { return kLinkingLetters.find(letter); }
// As the results file names it: "OR".
constexpr std::string_view LinkingName(char letter) {
  return kSymbols[static_cast<std::size_t>(SymbolRow(letter))].name;
}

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
  int terminalCount = kTerminalCount;
  // The function entries, then the terminal entries; zero after them, so
  // that two shapes of the same entries compare equal.
  std::array<char, kMaxSymbolCount> alphabet = [] {
    std::array<char, kMaxSymbolCount> entries{};
    for (std::size_t i = 0; i < FunctionTerminalSet.size(); ++i) entries[i] = FunctionTerminalSet[i];
    return entries;
  }();
  Rule target = kClassicRule;
  // An expression is scored only when it holds every distinct terminal of
  // the alphabet; false scores every expression.
  bool coverAll = true;
  int hitThreshold = kHitThreshold;
  // The rates given in place of counts, kNoRate where the count stands.
  std::int64_t mutationRate = kNoRate;
  std::int64_t isRate = kNoRate;
  std::int64_t rootRate = kNoRate;
  std::int64_t recombinationRate = kNoRate;
  // Several genes of the head above, their expressions joined in gene order
  // by the two-argument function `linking`: ((g0 L g1) L g2) ...
  int genes = kGenes;
  char linking = kDefaultLinking;
  // The operators of several genes; none in the classic.
  int geneTranspositions = 0;
  int twoPointRecombinations = 0;
  int geneRecombinations = 0;
  std::int64_t geneTranspositionRate = kNoRate;
  std::int64_t twoPointRate = kNoRate;
  std::int64_t geneRecombinationRate = kNoRate;

  constexpr int SymbolCount() const { return functionCount + terminalCount; }
  constexpr std::string_view Alphabet() const {
    return std::string_view(alphabet.data(), static_cast<std::size_t>(SymbolCount()));
  }
  constexpr std::string_view Functions() const { return Alphabet().substr(0, static_cast<std::size_t>(functionCount)); }
  constexpr std::string_view Terminals() const { return Alphabet().substr(static_cast<std::size_t>(functionCount)); }

  // Setting by setting in the table's order, letters as text, so that
  // variants sort the way they are listed.
  constexpr std::strong_ordering operator<=>(const Shape& other) const {
    for (const int Shape::*field :
         {&Shape::runs, &Shape::generations, &Shape::population, &Shape::head, &Shape::mutations,
          &Shape::isTranspositions, &Shape::rootTranspositions, &Shape::recombinations})
      if (const auto order = this->*field <=> other.*field; order != 0) return order;
    if (const auto order = Functions().compare(other.Functions()) <=> 0; order != 0) return order;
    if (const auto order = target <=> other.target; order != 0) return order;
    if (const auto order = Terminals().compare(other.Terminals()) <=> 0; order != 0) return order;
    if (const auto order = other.coverAll <=> coverAll; order != 0) return order;  // "all" first
    if (const auto order = hitThreshold <=> other.hitThreshold; order != 0) return order;
    for (const std::int64_t Shape::*rate :
         {&Shape::mutationRate, &Shape::isRate, &Shape::rootRate, &Shape::recombinationRate})
      if (const auto order = this->*rate <=> other.*rate; order != 0) return order;
    if (const auto order = genes <=> other.genes; order != 0) return order;
    if (const auto order = LinkingOrder(linking) <=> LinkingOrder(other.linking); order != 0) return order;
    for (const int Shape::*field :
         {&Shape::geneTranspositions, &Shape::twoPointRecombinations, &Shape::geneRecombinations})
      if (const auto order = this->*field <=> other.*field; order != 0) return order;
    for (const std::int64_t Shape::*rate :
         {&Shape::geneTranspositionRate, &Shape::twoPointRate, &Shape::geneRecombinationRate})
      if (const auto order = this->*rate <=> other.*rate; order != 0) return order;
    return std::strong_ordering::equal;
  }
  constexpr bool operator==(const Shape& other) const { return (*this <=> other) == 0; }
};

inline constexpr std::string_view kClassicFunctions = FunctionTerminalSet.substr(0, kFunctionCount);
inline constexpr std::string_view kTerminalEntries = FunctionTerminalSet.substr(kFunctionCount);
inline constexpr std::string_view kCellLetterText(kCellLetters.data(), kCellLetters.size());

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

// The function entries, then the terminal entries.
constexpr void SetEntries(Shape& shape, std::string_view functions, std::string_view terminals) {
  std::array<char, kMaxSymbolCount> entries{};
  std::size_t i = 0;
  for (const char f : functions) entries[i++] = f;
  for (const char t : terminals) entries[i++] = t;
  shape.alphabet = entries;
  shape.functionCount = static_cast<int>(functions.size());
  shape.terminalCount = static_cast<int>(terminals.size());
}
// The function entries `functions` (1..kMaxFunctionEntries letters), then the
// shape's terminal entries.
constexpr void SetFunctionEntries(Shape& shape, std::string_view functions) {
  const std::array<char, kMaxSymbolCount> old = shape.alphabet;
  SetEntries(shape, functions,
             std::string_view(old.data() + shape.functionCount, static_cast<std::size_t>(shape.terminalCount)));
}
// The shape's function entries, then `terminals` (2..kMaxTerminalEntries cell letters).
constexpr void SetTerminalEntries(Shape& shape, std::string_view terminals) {
  const std::array<char, kMaxSymbolCount> old = shape.alphabet;
  SetEntries(shape, std::string_view(old.data(), static_cast<std::size_t>(shape.functionCount)), terminals);
}

// What a setting's value is.
enum class SettingKind {
  kCount,      // a whole number lo..hi (a bound one no more than the population)
  kFunctions,  // lo..hi letters of kFunctionLetters
  kTerminals,  // lo..hi letters of the cells
  kTarget,     // a named rule, 32 hex digits, or an expression
  kCoverage,   // all or none
  kRate,       // a decimal that sets a count
  kLinking,    // one letter of kLinkingLetters
};

// How a rate becomes its count.
enum class RateBasis {
  kNone,
  kPerPosition,        // round(rate x population x chromosome length)
  kPerIndividual,      // round(rate x population)
  kPerIndividualEven,  // the even number nearest rate x population, the lower one on a tie
};

// One setting of a variant.
struct Setting {
  std::string_view name;
  SettingKind kind;
  int Shape::*count;  // kCount: its number; kRate: the count the rate sets; otherwise null
  int lo;
  int hi;
  bool boundByPopulation;
  bool even;
  // Every record names it; a record names the others only when not classic.
  bool alwaysRecorded;
  std::int64_t Shape::*rate = nullptr;  // kRate only
  RateBasis basis = RateBasis::kNone;
};

// In the order in which the guide, the records and the summaries list them.
inline constexpr std::array<Setting, 25> kSettings = {{
    {"runs", SettingKind::kCount, &Shape::runs, 1, 1000, false, false, true},
    {"generations", SettingKind::kCount, &Shape::generations, 1, 1000, false, false, true},
    {"population", SettingKind::kCount, &Shape::population, 2, kMaxPopulationSize, false, false, true},
    {"head", SettingKind::kCount, &Shape::head, 3, kMaxHeadLength, false, false, true},
    {"mutations", SettingKind::kCount, &Shape::mutations, 0, 100000, false, false, true},
    {"is_transpositions", SettingKind::kCount, &Shape::isTranspositions, 0, kMaxPopulationSize, true, false, true},
    {"root_transpositions", SettingKind::kCount, &Shape::rootTranspositions, 0, kMaxPopulationSize, true, false, true},
    {"recombinations", SettingKind::kCount, &Shape::recombinations, 0, kMaxPopulationSize, true, true, true},
    {"functions", SettingKind::kFunctions, nullptr, 1, kMaxFunctionEntries, false, false, true},
    {"target", SettingKind::kTarget, nullptr, 0, 0, false, false, false},
    {"terminals", SettingKind::kTerminals, nullptr, 2, kMaxTerminalEntries, false, false, false},
    {"coverage", SettingKind::kCoverage, nullptr, 0, 0, false, false, false},
    {"hit_threshold", SettingKind::kCount, &Shape::hitThreshold, 0, kMaxFitness - 1, false, false, false},
    {"mutation_rate", SettingKind::kRate, &Shape::mutations, 0, 0, false, false, false, &Shape::mutationRate,
     RateBasis::kPerPosition},
    {"is_rate", SettingKind::kRate, &Shape::isTranspositions, 0, 0, false, false, false, &Shape::isRate,
     RateBasis::kPerIndividual},
    {"root_rate", SettingKind::kRate, &Shape::rootTranspositions, 0, 0, false, false, false, &Shape::rootRate,
     RateBasis::kPerIndividual},
    {"recombination_rate", SettingKind::kRate, &Shape::recombinations, 0, 0, false, false, false,
     &Shape::recombinationRate, RateBasis::kPerIndividualEven},
    {"genes", SettingKind::kCount, &Shape::genes, 1, kMaxGenes, false, false, false},
    {"linking", SettingKind::kLinking, nullptr, 0, 0, false, false, false},
    {"gene_transpositions", SettingKind::kCount, &Shape::geneTranspositions, 0, kMaxPopulationSize, true, false, false},
    {"two_point_recombinations", SettingKind::kCount, &Shape::twoPointRecombinations, 0, kMaxPopulationSize, true, true,
     false},
    {"gene_recombinations", SettingKind::kCount, &Shape::geneRecombinations, 0, kMaxPopulationSize, true, true, false},
    {"gene_transposition_rate", SettingKind::kRate, &Shape::geneTranspositions, 0, 0, false, false, false,
     &Shape::geneTranspositionRate, RateBasis::kPerIndividual},
    {"two_point_recombination_rate", SettingKind::kRate, &Shape::twoPointRecombinations, 0, 0, false, false, false,
     &Shape::twoPointRate, RateBasis::kPerIndividualEven},
    {"gene_recombination_rate", SettingKind::kRate, &Shape::geneRecombinations, 0, 0, false, false, false,
     &Shape::geneRecombinationRate, RateBasis::kPerIndividualEven},
}};

const Setting* FindSetting(std::string_view name);

// The rate setting that sets this count, if any.
const Setting* RateOf(const Setting& count);

// What the setting may be, as messages and the guide state it:
// "1..1000", "even, 0..population", "1..64 letters from AONIXDRM".
std::string AllowedRange(const Setting& setting);

// The value as text: digits, letters, the target's name or hex, "all" or
// "none", a rate as a plain decimal ("0.05"), or "" for a rate not given.
std::string SettingText(const Shape& shape, const Setting& setting);

// A rate in kRateScale units as a plain decimal, and back: digits, with at
// most nine after a point, up to kMaxRate.
std::string RateText(std::int64_t rate);
std::optional<std::int64_t> RateFromText(std::string_view text);

// Why the value of one setting is out of its range, or nothing. With a
// population, a bound count is judged against it; without, against the
// largest one. The message names the setting, its value and its range, and
// for a count a rate set, the rate.
std::optional<std::string> SettingProblem(const Shape& shape, const Setting& setting, std::optional<int> population);

// Why these letters cannot be the function entries, or nothing: to be asked
// before they are set, as a shape holds no more than kMaxFunctionEntries.
std::optional<std::string> FunctionsProblem(std::string_view functions);
// The same for the terminal entries.
std::optional<std::string> TerminalsProblem(std::string_view terminals);

}  // namespace gep
