#include "base/rules.hpp"
#include "lab/settings/settings.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

struct CountSetting {
  std::string_view name;
  int Settings::*field;
  int lo;
  int hi;  // for the population-bound counts: the largest population
  bool upToPopulation;
  bool even;
};

constexpr std::array<CountSetting, 8> kCountSettings = {{
    {"runs", &Settings::runs, 1, 1000, false, false},
    {"generations", &Settings::generations, 1, 1000, false, false},
    {"population", &Settings::population, 2, kMaxPopulation, false, false},
    {"head", &Settings::head, 3, 21, false, false},
    {"mutations", &Settings::mutations, 0, 100000, false, false},
    {"is_transpositions", &Settings::isTranspositions, 0, kMaxPopulation, true, false},
    {"root_transpositions", &Settings::rootTranspositions, 0, kMaxPopulation, true, false},
    {"recombinations", &Settings::recombinations, 0, kMaxPopulation, true, true},
}};

const CountSetting* FindCount(std::string_view name) {
  const auto it = std::find_if(kCountSettings.begin(), kCountSettings.end(),
                               [&](const CountSetting& s) { return s.name == name; });
  return it == kCountSettings.end() ? nullptr : &*it;
}

std::string Assignment(std::string_view name, std::string_view value) {
  return std::string(name) + "=" + std::string(value);
}

[[noreturn]] void Refuse(std::string_view name, std::string_view value, std::string_view problem,
                         std::string_view context = {}) {
  std::string message = Assignment(name, value) + " " + std::string(problem) + "; " + std::string(name) +
                        " must be " + AllowedRange(name);
  if (!context.empty()) message += " (" + std::string(context) + ")";
  throw LabError(message);
}

void CheckFunctions(std::string_view value) {
  for (const char letter : value)
    if (kFunctionLetters.find(letter) == std::string_view::npos)
      Refuse("functions", value, "holds '" + std::string(1, letter) + "', which is not a function");
  if (value.empty()) Refuse("functions", value, "is empty");
  if (value.size() > static_cast<std::size_t>(kMaxFunctionEntries))
    Refuse("functions", value, "has " + std::to_string(value.size()) + " letters");
}

// Without a population, the population-bound counts are checked against the
// largest one; ValidateSettings checks them again against the actual one.
void CheckCount(const CountSetting& setting, int value, std::optional<int> population) {
  const std::string text = std::to_string(value);
  const bool bound = setting.upToPopulation && population.has_value();
  const int hi = bound ? *population : setting.hi;
  const std::string context = bound ? "population=" + std::to_string(*population) : "";
  if (value < setting.lo || value > hi) Refuse(setting.name, text, "is out of range", context);
  if (setting.even && value % 2 != 0) Refuse(setting.name, text, "is odd", context);
}

}  // namespace

bool IsSettingName(std::string_view name) {
  return std::find(kSettingNames.begin(), kSettingNames.end(), name) != kSettingNames.end();
}

std::string AllowedRange(std::string_view name) {
  if (name == "functions")
    return "1.." + std::to_string(kMaxFunctionEntries) + " letters from " + std::string(kFunctionLetters);
  const CountSetting* setting = FindCount(name);
  if (setting == nullptr) return {};
  const std::string hi = setting->upToPopulation ? "population" : std::to_string(setting->hi);
  std::string range = setting->even ? "even, " : "";
  range += std::to_string(setting->lo) + ".." + hi;
  return range;
}

void AssignSetting(Settings& settings, std::string_view name, std::string_view value) {
  if (name == "functions") {
    CheckFunctions(value);
    settings.functions = std::string(value);
    return;
  }
  const CountSetting* setting = FindCount(name);
  if (setting == nullptr) {
    std::string known;
    for (const std::string_view n : kSettingNames) {
      if (!known.empty()) known += ", ";
      known += n;
    }
    throw LabError("unknown setting '" + std::string(name) + "'; the settings are " + known);
  }
  // Digits only: from_chars alone would take "12abc" as 12, and "+5" or " 5" are typos.
  const bool digits = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) Refuse(name, value, "is not a whole number");
  std::uint64_t number = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (ec != std::errc{} || end != value.data() + value.size() || number > static_cast<std::uint64_t>(setting->hi))
    Refuse(name, value, "is out of range");
  const int parsed = static_cast<int>(number);
  CheckCount(*setting, parsed, std::nullopt);
  settings.*(setting->field) = parsed;
}

std::string SettingValue(const Settings& settings, std::string_view name) {
  if (name == "functions") return settings.functions;
  const CountSetting* setting = FindCount(name);
  return setting == nullptr ? std::string() : std::to_string(settings.*(setting->field));
}

void ValidateSettings(const Settings& settings) {
  // The population first: the counts bound by it are judged against it.
  CheckCount(*FindCount("population"), settings.population, std::nullopt);
  for (const CountSetting& setting : kCountSettings)
    CheckCount(setting, settings.*(setting.field), settings.population);
  CheckFunctions(settings.functions);
}

bool IsClassic(const Settings& settings) { return settings == Settings{}; }

std::string DescribeSettings(const Settings& settings) {
  static const Settings classic;
  std::string text;
  for (const std::string_view name : kSettingNames) {
    const std::string value = SettingValue(settings, name);
    if (value == SettingValue(classic, name)) continue;
    if (!text.empty()) text += ' ';
    text += Assignment(name, value);
  }
  return text.empty() ? "classic" : text;
}

std::size_t BaselineIndex(std::span<const Settings> variants) {
  const auto classic = std::find_if(variants.begin(), variants.end(), IsClassic);
  return classic == variants.end() ? 0 : static_cast<std::size_t>(classic - variants.begin());
}

Shape ShapeOf(const Settings& settings) {
  Shape shape;
  shape.runs = settings.runs;
  shape.generations = settings.generations;
  shape.population = settings.population;
  shape.head = settings.head;
  shape.mutations = settings.mutations;
  shape.isTranspositions = settings.isTranspositions;
  shape.rootTranspositions = settings.rootTranspositions;
  shape.recombinations = settings.recombinations;
  SetFunctionEntries(shape, settings.functions);
  return shape;
}

}  // namespace gep::lab
