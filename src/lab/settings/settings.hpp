// The numbers a variant experiment may change, with their allowed ranges.
// Default-constructed settings are the classic experiment's.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/rules.hpp"
#include "base/symbols.hpp"
#include "gep.hpp"

namespace gep::lab {

inline constexpr int kMaxPopulation = kMaxPopulationSize;

struct Settings {
  int runs = kRuns;
  int generations = kGenerations;
  int population = kPopulationSize;
  int head = kHeadLength;
  int mutations = kMutationCount;
  int isTranspositions = kIsTranspositionCount;
  int rootTranspositions = kRootTranspositionCount;
  int recombinations = kRecombinationCount;
  // One letter per function entry of the alphabet, in entry order; the
  // terminal entries that follow them never change.
  std::string functions{kClassicFunctions};

  int TailLength() const { return 2 * head + 1; }  // no function takes more than 3 arguments
  int GeneLength() const { return head + TailLength(); }
  int FunctionCount() const { return static_cast<int>(functions.size()); }

  // Field by field in the order of kSettingNames, so that variants sort the way
  // they are listed.
  auto operator<=>(const Settings&) const = default;
  bool operator==(const Settings&) const = default;
};

// In the order in which the guide, the records and the summaries list them.
inline constexpr std::array<std::string_view, 9> kSettingNames = {
    "runs",      "generations",         "population",     "head",      "mutations",
    "is_transpositions", "root_transpositions", "recombinations", "functions"};

bool IsSettingName(std::string_view name);

// What a setting may be, as the error messages and the help state it:
// "1..1000", "even, 0..population", "1..64 letters from AONIXDRM".
std::string AllowedRange(std::string_view name);

// Sets one setting from its text. Throws LabError naming the setting and its
// allowed range for an unknown name or a value outside the setting's own
// range; the limits that depend on the population are left to ValidateSettings.
void AssignSetting(Settings& settings, std::string_view name, std::string_view value);

// The value of one setting as text, the form AssignSetting reads.
std::string SettingValue(const Settings& settings, std::string_view name);

// Every range, including the counts that may not exceed the population.
// Throws LabError naming the setting, its value and its allowed range.
void ValidateSettings(const Settings& settings);

bool IsClassic(const Settings& settings);

// The experiment the engine runs for these settings.
Shape ShapeOf(const Settings& settings);

// "classic", or the settings that differ from the classic ones:
// "head=5 population=50".
std::string DescribeSettings(const Settings& settings);

// The variant the others are compared with: the classic one if present,
// otherwise the first. variants must not be empty.
std::size_t BaselineIndex(std::span<const Settings> variants);

}  // namespace gep::lab
