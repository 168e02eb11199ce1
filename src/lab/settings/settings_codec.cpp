#include "lab/settings/settings_codec.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "base/rules.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/settings/target_expression.hpp"

namespace gep::lab {
namespace {

static_assert(kSettings.size() <= 32, "a bit of an unsigned per setting");

unsigned BitOf(const Setting& setting) { return 1u << static_cast<unsigned>(&setting - kSettings.data()); }

[[noreturn]] void Refuse(const Setting& setting, std::string_view text, std::string_view problem) {
  throw LabError(std::string(setting.name) + "=" + std::string(text) + " " + std::string(problem) + "; " +
                 std::string(setting.name) + " must be " + AllowedRange(setting));
}

// A JSON scalar in the text form ReadSetting takes, or nothing when it is not
// of the setting's kind.
bool IsNumber(const Setting& setting) {
  return setting.kind == SettingKind::kCount || setting.kind == SettingKind::kRate;
}

std::optional<std::string> JsonText(const Setting& setting, const nlohmann::json& value) {
  if (!IsNumber(setting)) return value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return std::to_string(value.get<std::int64_t>());
  if (setting.kind == SettingKind::kRate && value.is_number_float()) {
    // Nine places give back any rate a record holds; a number they do not
    // give back exactly is no rate.
    const double x = value.get<double>();
    char text[64];
    std::snprintf(text, sizeof text, "%.9f", x);
    if (std::strtod(text, nullptr) != x) return std::string("a number of more than nine places");
    std::string out = text;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
  }
  return std::nullopt;
}

bool TerminalsIn(unsigned seen) { return (seen & BitOf(*FindSetting("terminals"))) != 0; }
bool ThresholdIn(unsigned seen) { return (seen & BitOf(*FindSetting("hit_threshold"))) != 0; }

// The classic value of a setting for this shape: the hit threshold's follows
// the fitness.
std::string DefaultText(const Shape& shape, const Setting& setting) {
  Shape defaults;
  defaults.hitThreshold = DefaultHitThreshold(shape);
  return SettingText(defaults, setting);
}

}  // namespace

void CompleteShape(Shape& shape, bool terminalsGiven, bool thresholdGiven) {
  if (!thresholdGiven) shape.hitThreshold = DefaultHitThreshold(shape);
  if (!terminalsGiven) {
    const std::string terminals = DefaultTerminals(shape.target);
    if (terminals.size() < 2) {
      const std::string why = terminals.empty() ? "depends on no cell" : "depends on the cell " + terminals + " alone";
      throw LabError("target=" + RuleText(shape.target) + " " + why +
                     ", and terminals must be at least 2 letters; give terminals");
    }
    SetTerminalEntries(shape, terminals);
  }
  SetCountsFromRates(shape);
}

const Setting& SettingNamed(std::string_view name) {
  if (const Setting* setting = FindSetting(name)) return *setting;
  std::string known;
  for (const Setting& setting : kSettings) known += (known.empty() ? "" : ", ") + std::string(setting.name);
  throw LabError("unknown setting '" + std::string(name) + "'; the settings are " + known);
}

std::string Assignment(const Shape& shape, const Setting& setting) {
  return std::string(setting.name) + "=" + SettingText(shape, setting);
}

void ReadSetting(Shape& shape, const Setting& setting, std::string_view text) {
  switch (setting.kind) {
    case SettingKind::kFunctions:
      if (auto problem = FunctionsProblem(text)) throw LabError(*problem);
      SetFunctionEntries(shape, text);
      return;
    case SettingKind::kTerminals:
      if (auto problem = TerminalsProblem(text)) throw LabError(*problem);
      SetTerminalEntries(shape, text);
      return;
    case SettingKind::kTarget: shape.target = ReadTarget(text); return;
    case SettingKind::kCoverage:
      if (text != "all" && text != "none") Refuse(setting, text, "is neither all nor none");
      shape.coverAll = text == "all";
      return;
    case SettingKind::kLinking:
      if (text.size() != 1 || LinkingOrder(text.front()) == std::string_view::npos)
        Refuse(setting, text, "is not a two-argument function");
      shape.linking = text.front();
      return;
    case SettingKind::kFitness:
      if (text != "cases" && text != "density") Refuse(setting, text, "is neither cases nor density");
      shape.fitness = text == "density" ? FitnessKind::kDensity : FitnessKind::kCases;
      return;
    case SettingKind::kRate: {
      const std::optional<std::int64_t> rate = RateFromText(text);
      if (!rate) Refuse(setting, text, "is not a decimal in range");
      shape.*setting.rate = *rate;
      return;
    }
    case SettingKind::kCount: break;
  }
  // Digits only: from_chars alone would take "12abc" as 12, and "+5" or " 5" are typos.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    Refuse(setting, text, "is not a whole number");
  std::uint64_t number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec != std::errc{} || end != text.data() + text.size() || number > static_cast<std::uint64_t>(setting.hi))
    Refuse(setting, text, "is out of range");
  Shape read = shape;
  read.*setting.count = static_cast<int>(number);
  if (auto problem = SettingProblem(read, setting, std::nullopt)) throw LabError(*problem);
  shape = read;
}

Rule ReadTarget(std::string_view text) {
  if (const NamedRule* named = FindNamedRule(text)) return named->rule;
  if (const std::optional<Rule> rule = RuleFromHex(text)) return *rule;
  try {
    return RuleOfExpression(text);
  } catch (const LabError& error) {
    Refuse(*FindSetting("target"), text, "is not a name, 32 hex digits or an expression: " + std::string(error.what()));
  }
}

void CheckShape(const Shape& shape) {
  if (auto problem = ShapeProblem(shape)) throw LabError(*problem);
}

bool Named(const Shape& shape, const Setting& setting) {
  switch (setting.kind) {
    case SettingKind::kTerminals: return shape.Terminals() != DefaultTerminals(shape.target);
    case SettingKind::kRate: return shape.*setting.rate != kNoRate;
    case SettingKind::kCount:
      if (const Setting* rate = RateOf(setting); rate && shape.*rate->rate != kNoRate) return false;
      break;
    // Several genes are always joined by a choice, even the default one.
    case SettingKind::kLinking: return shape.genes > 1;
    default: break;
  }
  return SettingText(shape, setting) != DefaultText(shape, setting);
}

std::vector<std::string> ChangedAssignments(const Shape& shape) {
  std::vector<std::string> changed;
  for (const Setting& setting : kSettings)
    if (Named(shape, setting)) changed.push_back(Assignment(shape, setting));
  return changed;
}

std::string DescribeSettings(const Shape& shape) {
  std::string text;
  for (const std::string& assignment : ChangedAssignments(shape)) text += (text.empty() ? "" : " ") + assignment;
  return text.empty() ? "classic" : text;
}

Shape SettingsFromDescription(const std::string& name) {
  Shape shape;
  if (name == "classic") return shape;
  unsigned seen = 0;
  for (std::size_t from = 0; from <= name.size();) {
    const std::size_t blank = std::min(name.find(' ', from), name.size());
    const std::string_view word = std::string_view(name).substr(from, blank - from);
    const std::size_t equals = word.find('=');
    if (equals == std::string_view::npos || equals == 0)
      throw LabError("variant '" + name + "' is not \"classic\" or NAME=VALUE words");
    const Setting& setting = SettingNamed(word.substr(0, equals));
    if (seen & BitOf(setting)) throw LabError("variant '" + name + "' names " + std::string(setting.name) + " twice");
    seen |= BitOf(setting);
    ReadSetting(shape, setting, word.substr(equals + 1));
    from = blank + 1;
  }
  CompleteShape(shape, TerminalsIn(seen), ThresholdIn(seen));
  CheckShape(shape);
  // One variant has one name: "head=05" or "population=50 head=5" would be another.
  if (DescribeSettings(shape) != name) throw LabError("variant '" + name + "' is not named as a sweep names it");
  return shape;
}

bool InRecord(const Shape& shape, const Setting& setting) {
  if (setting.alwaysRecorded) return true;
  const Shape classic;
  switch (setting.kind) {
    case SettingKind::kTarget: return shape.target != classic.target;
    // A record of another target names its terminals too, whatever they are.
    case SettingKind::kTerminals: return shape.target != classic.target || shape.Terminals() != classic.Terminals();
    case SettingKind::kRate: return shape.*setting.rate != kNoRate;
    // A record of several genes names how they are joined, whatever it is.
    case SettingKind::kLinking: return shape.genes > 1;
    default: return SettingText(shape, setting) != DefaultText(shape, setting);
  }
}

std::string SettingsJson(const Shape& shape) {
  std::string text = "{";
  for (const Setting& setting : kSettings) {
    if (!InRecord(shape, setting)) continue;
    if (&setting != &kSettings.front()) text += ',';
    // The target as its hex, so that a record does not depend on names.
    const std::string value =
        setting.kind == SettingKind::kTarget ? RuleHex(shape.target) : SettingText(shape, setting);
    text += nlohmann::json(std::string(setting.name)).dump() + ":" +
            (IsNumber(setting) ? value : nlohmann::json(value).dump());
  }
  return text + "}";
}

void ReadSettingsField(Shape& shape, unsigned& seen, const std::string& key, const nlohmann::json& value) {
  const Setting* setting = FindSetting(key);
  if (setting == nullptr) throw LabError("\"settings\" holds an unknown setting \"" + key + "\"");
  if (seen & BitOf(*setting)) throw LabError("field \"" + key + "\" appears twice");
  seen |= BitOf(*setting);
  const std::optional<std::string> text = JsonText(*setting, value);
  if (!text)
    throw LabError("\"settings\" field \"" + key + "\" is not " +
                   (!IsNumber(*setting)                   ? "a string"
                    : setting->kind == SettingKind::kRate ? "a non-negative number"
                                                          : "a non-negative whole number") +
                   "; " + key + " must be " + AllowedRange(*setting));
  try {
    ReadSetting(shape, *setting, *text);
  } catch (const LabError& error) {
    throw LabError("field \"settings\": " + std::string(error.what()));
  }
}

void FinishSettings(Shape& shape, unsigned seen) {
  for (const Setting& setting : kSettings)
    if (setting.alwaysRecorded && !(seen & BitOf(setting)))
      throw LabError("\"settings\" lacks \"" + std::string(setting.name) + "\"");
  // A record carries both a rate and the count it gave.
  const Shape recorded = shape;
  try {
    CompleteShape(shape, TerminalsIn(seen), ThresholdIn(seen));
  } catch (const LabError& error) {
    throw LabError("field \"settings\": " + std::string(error.what()));
  }
  for (const Setting& setting : kSettings)
    if (setting.kind == SettingKind::kRate && recorded.*setting.count != shape.*setting.count)
      throw LabError("field \"settings\": " + std::string(setting.name) + "=" + RateText(shape.*setting.rate) +
                     " gives " + std::to_string(shape.*setting.count) + ", not the " +
                     std::to_string(recorded.*setting.count) + " the record names");
  if (auto problem = ShapeProblem(shape)) throw LabError("field \"settings\": " + *problem);
}

std::vector<std::string> TargetWarnings(std::span<const Shape> variants) {
  std::vector<std::string> warnings;
  for (const Shape& shape : variants) {
    const std::string missing = MissingTargetCells(shape);
    if (missing.empty()) continue;
    std::string cells;
    for (const char c : missing) cells += std::string(cells.empty() ? "" : ", ") + c;
    warnings.push_back("variant " + DescribeSettings(shape) + ": terminals=" + std::string(shape.Terminals()) +
                       " lack " + (missing.size() == 1 ? "the cell " : "the cells ") + cells +
                       " that target=" + RuleText(shape.target) + " depends on, so no expression can reproduce it");
  }
  return warnings;
}

}  // namespace gep::lab
