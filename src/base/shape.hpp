// The numbers of one experiment, and the table of the settings that name them:
// what a variant may change, its classic value and its range. The rules that
// derive further numbers from a shape are in base/rules.hpp.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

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

// What an individual's fitness counts: the target's fitness cases it
// answers, or the rows of the density task its rule classifies.
enum class FitnessKind : std::uint8_t { kCases, kDensity };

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
  // With density fitness: rings of `cells` cells, `rows` fresh rows each
  // generation, at most `steps` steps (0: twice the cells), and each run's
  // best rule measured afterwards on `testRows` rows.
  FitnessKind fitness = FitnessKind::kCases;
  int cells = 149;
  int rows = 128;
  int steps = 0;
  int testRows = 10000;

  constexpr int SymbolCount() const { return functionCount + terminalCount; }
  constexpr std::string_view Alphabet() const {
    return std::string_view(alphabet.data(), static_cast<std::size_t>(SymbolCount()));
  }
  constexpr std::string_view Functions() const { return Alphabet().substr(0, static_cast<std::size_t>(functionCount)); }
  constexpr std::string_view Terminals() const { return Alphabet().substr(static_cast<std::size_t>(functionCount)); }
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
  kFitness,    // cases or density
};

// How a rate becomes its count.
enum class RateBasis {
  kNone,
  kPerPosition,        // round(rate x population x chromosome length)
  kPerIndividual,      // round(rate x population)
  kPerIndividualEven,  // the even number nearest rate x population, the lower one on a tie
};

// One setting of a variant, declared by the fields it needs; what a field
// leaves out is off, null or none.
struct Setting {
  std::string_view name;
  SettingKind kind;
  int Shape::*count = nullptr;  // kCount: its number; kRate: the count the rate sets; otherwise null
  int lo = 0;
  int hi = 0;
  bool boundByPopulation = false;  // hi is the population's
  bool even = false;
  bool odd = false;
  // Every record names it; a record names the others only when not classic.
  bool alwaysRecorded = false;
  std::int64_t Shape::*rate = nullptr;  // kRate only
  RateBasis basis = RateBasis::kNone;   // kRate only
};

// In the order in which the guide, the records and the summaries list them,
// and variants sort by. A setting's classic value is its Shape field's
// initializer; a field of Shape that no setting names fails the check below.
inline constexpr std::array<Setting, 30> kSettings = {{
    {.name = "runs", .kind = SettingKind::kCount, .count = &Shape::runs, .lo = 1, .hi = 1000, .alwaysRecorded = true},
    {.name = "generations",
     .kind = SettingKind::kCount,
     .count = &Shape::generations,
     .lo = 1,
     .hi = 1000,
     .alwaysRecorded = true},
    {.name = "population",
     .kind = SettingKind::kCount,
     .count = &Shape::population,
     .lo = 2,
     .hi = kMaxPopulationSize,
     .alwaysRecorded = true},
    {.name = "head",
     .kind = SettingKind::kCount,
     .count = &Shape::head,
     .lo = 3,
     .hi = kMaxHeadLength,
     .alwaysRecorded = true},
    {.name = "mutations",
     .kind = SettingKind::kCount,
     .count = &Shape::mutations,
     .lo = 0,
     .hi = 100000,
     .alwaysRecorded = true},
    {.name = "is_transpositions",
     .kind = SettingKind::kCount,
     .count = &Shape::isTranspositions,
     .hi = kMaxPopulationSize,
     .boundByPopulation = true,
     .alwaysRecorded = true},
    {.name = "root_transpositions",
     .kind = SettingKind::kCount,
     .count = &Shape::rootTranspositions,
     .hi = kMaxPopulationSize,
     .boundByPopulation = true,
     .alwaysRecorded = true},
    {.name = "recombinations",
     .kind = SettingKind::kCount,
     .count = &Shape::recombinations,
     .hi = kMaxPopulationSize,
     .boundByPopulation = true,
     .even = true,
     .alwaysRecorded = true},
    {.name = "functions", .kind = SettingKind::kFunctions, .lo = 1, .hi = kMaxFunctionEntries, .alwaysRecorded = true},
    {.name = "target", .kind = SettingKind::kTarget},
    {.name = "terminals", .kind = SettingKind::kTerminals, .lo = 2, .hi = kMaxTerminalEntries},
    {.name = "coverage", .kind = SettingKind::kCoverage},
    {.name = "hit_threshold",
     .kind = SettingKind::kCount,
     .count = &Shape::hitThreshold,
     .lo = 0,
     .hi = kMaxFitness - 1},
    {.name = "mutation_rate",
     .kind = SettingKind::kRate,
     .count = &Shape::mutations,
     .rate = &Shape::mutationRate,
     .basis = RateBasis::kPerPosition},
    {.name = "is_rate",
     .kind = SettingKind::kRate,
     .count = &Shape::isTranspositions,
     .rate = &Shape::isRate,
     .basis = RateBasis::kPerIndividual},
    {.name = "root_rate",
     .kind = SettingKind::kRate,
     .count = &Shape::rootTranspositions,
     .rate = &Shape::rootRate,
     .basis = RateBasis::kPerIndividual},
    {.name = "recombination_rate",
     .kind = SettingKind::kRate,
     .count = &Shape::recombinations,
     .rate = &Shape::recombinationRate,
     .basis = RateBasis::kPerIndividualEven},
    {.name = "genes", .kind = SettingKind::kCount, .count = &Shape::genes, .lo = 1, .hi = kMaxGenes},
    {.name = "linking", .kind = SettingKind::kLinking},
    {.name = "gene_transpositions",
     .kind = SettingKind::kCount,
     .count = &Shape::geneTranspositions,
     .hi = kMaxPopulationSize,
     .boundByPopulation = true},
    {.name = "two_point_recombinations",
     .kind = SettingKind::kCount,
     .count = &Shape::twoPointRecombinations,
     .hi = kMaxPopulationSize,
     .boundByPopulation = true,
     .even = true},
    {.name = "gene_recombinations",
     .kind = SettingKind::kCount,
     .count = &Shape::geneRecombinations,
     .hi = kMaxPopulationSize,
     .boundByPopulation = true,
     .even = true},
    {.name = "gene_transposition_rate",
     .kind = SettingKind::kRate,
     .count = &Shape::geneTranspositions,
     .rate = &Shape::geneTranspositionRate,
     .basis = RateBasis::kPerIndividual},
    {.name = "two_point_recombination_rate",
     .kind = SettingKind::kRate,
     .count = &Shape::twoPointRecombinations,
     .rate = &Shape::twoPointRate,
     .basis = RateBasis::kPerIndividualEven},
    {.name = "gene_recombination_rate",
     .kind = SettingKind::kRate,
     .count = &Shape::geneRecombinations,
     .rate = &Shape::geneRecombinationRate,
     .basis = RateBasis::kPerIndividualEven},
    {.name = "fitness", .kind = SettingKind::kFitness},
    {.name = "cells", .kind = SettingKind::kCount, .count = &Shape::cells, .lo = 7, .hi = 999, .odd = true},
    {.name = "rows", .kind = SettingKind::kCount, .count = &Shape::rows, .lo = 1, .hi = kMaxFitness},
    {.name = "steps", .kind = SettingKind::kCount, .count = &Shape::steps, .lo = 0, .hi = 100000},
    {.name = "test_rows", .kind = SettingKind::kCount, .count = &Shape::testRows, .lo = 1, .hi = 1000000},
}};

// The settings that only density fitness reads.
constexpr bool IsDensitySetting(std::string_view name) {
  return name == "cells" || name == "rows" || name == "steps" || name == "test_rows";
}

// The steps a density row may take: `steps`, or twice the cells for 0.
constexpr int StepsAllowed(int steps, int cells) { return steps > 0 ? steps : 2 * cells; }
constexpr int StepsAllowed(const Shape& shape) { return StepsAllowed(shape.steps, shape.cells); }

// The setting of that name, or null.
constexpr const Setting* FindSetting(std::string_view name) {
  for (const Setting& setting : kSettings)
    if (setting.name == name) return &setting;
  return nullptr;
}

// The setting of a name the code itself writes: a name that is no setting
// stops the build where it is used in a constant. (No test against null
// here: with the undefined-behaviour sanitizer, an object's address compared
// with null is no constant.)
constexpr const Setting* SettingNamed(std::string_view name) {
  for (const Setting& setting : kSettings)
    if (setting.name == name) return &setting;
  throw std::invalid_argument("no setting of that name");
}

// The Shape fields a setting of this kind holds its value in: the function
// entries their count and the letters, which the terminal entries share.
constexpr std::size_t FieldsOf(SettingKind kind) { return kind == SettingKind::kFunctions ? 2 : 1; }

namespace shape_detail {
// How many fields an aggregate has: the most initializers it takes, each of
// which converts to any field's type.
struct AnyField {
  template <class T>
  constexpr operator T() const;  // never called: only asked whether it converts
};
template <class T, std::size_t... kField>
constexpr bool TakesInitializers(std::index_sequence<kField...>) {
  return requires { T{((void)kField, AnyField{})...}; };
}
template <class T, std::size_t kCount = 0>
constexpr std::size_t FieldCount() {
  if constexpr (TakesInitializers<T>(std::make_index_sequence<kCount + 1>())) return FieldCount<T, kCount + 1>();
  else return kCount;
}

// Each setting names its own field: a count or a rate one no other names,
// and one setting of each other kind.
constexpr bool FieldsDistinct() {
  for (std::size_t i = 0; i < kSettings.size(); ++i) {
    const Setting& a = kSettings[i];
    if ((a.kind == SettingKind::kCount) != (a.count != nullptr && a.rate == nullptr)) return false;
    if ((a.kind == SettingKind::kRate) != (a.rate != nullptr)) return false;
    for (std::size_t j = 0; j < i; ++j) {
      const Setting& b = kSettings[j];
      if (a.name == b.name) return false;
      if (a.kind != b.kind) continue;
      if (a.kind == SettingKind::kCount ? a.count == b.count : a.kind != SettingKind::kRate || a.rate == b.rate)
        return false;
    }
  }
  return true;
}
constexpr std::size_t FieldsNamed() {
  std::size_t fields = 0;
  for (const Setting& setting : kSettings) fields += FieldsOf(setting.kind);
  return fields;
}
}  // namespace shape_detail

// A field added to Shape needs its setting here, or comparison, records and
// names would miss it.
static_assert(shape_detail::FieldsDistinct());
static_assert(shape_detail::FieldCount<Shape>() == shape_detail::FieldsNamed(),
              "every field of Shape is named by a setting of kSettings");

// The two shapes by one setting: numbers as numbers, letters as text, "all"
// before "none" and linking letters in kLinkingLetters order.
constexpr std::strong_ordering CompareSetting(const Shape& a, const Shape& b, const Setting& setting) {
  switch (setting.kind) {
    case SettingKind::kCount: return a.*setting.count <=> b.*setting.count;
    case SettingKind::kFunctions: return a.Functions().compare(b.Functions()) <=> 0;
    case SettingKind::kTerminals: return a.Terminals().compare(b.Terminals()) <=> 0;
    case SettingKind::kTarget: return a.target <=> b.target;
    case SettingKind::kCoverage: return b.coverAll <=> a.coverAll;
    case SettingKind::kRate: return a.*setting.rate <=> b.*setting.rate;
    case SettingKind::kLinking: return LinkingOrder(a.linking) <=> LinkingOrder(b.linking);
    case SettingKind::kFitness: return a.fitness <=> b.fitness;
  }
  return std::strong_ordering::equal;
}

// Setting by setting in the table's order, so that variants sort the way
// they are listed.
constexpr std::strong_ordering operator<=>(const Shape& a, const Shape& b) {
  for (const Setting& setting : kSettings)
    if (const auto order = CompareSetting(a, b, setting); order != 0) return order;
  return std::strong_ordering::equal;
}
constexpr bool operator==(const Shape& a, const Shape& b) { return (a <=> b) == 0; }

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
