#include "base/shape.hpp"

#include <algorithm>
#include <charconv>

namespace gep {
namespace {

std::string Refusal(const Setting& setting, std::string_view value, std::string_view problem,
                    std::string_view context = {}) {
  std::string message = std::string(setting.name) + "=" + std::string(value) + " " + std::string(problem) + "; " +
                        std::string(setting.name) + " must be " + AllowedRange(setting);
  if (!context.empty()) message += " (" + std::string(context) + ")";
  return message;
}

std::optional<std::string> LettersProblem(std::string_view name, std::string_view value, std::string_view letters,
                                          std::string_view what) {
  const Setting& setting = *FindSetting(name);
  for (const char letter : value)
    if (letters.find(letter) == std::string_view::npos)
      return Refusal(setting, value, "holds '" + std::string(1, letter) + "', which is not " + std::string(what));
  if (value.size() < static_cast<std::size_t>(setting.lo))
    return Refusal(setting, value, value.empty() ? "is empty" : "has " + std::to_string(value.size()) + " letter");
  if (value.size() > static_cast<std::size_t>(setting.hi))
    return Refusal(setting, value, "has " + std::to_string(value.size()) + " letters");
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FunctionsProblem(std::string_view value) {
  return LettersProblem("functions", value, kFunctionLetters, "a function");
}

std::optional<std::string> TerminalsProblem(std::string_view value) {
  return LettersProblem("terminals", value, kCellLetterText, "a cell");
}

const Setting* RateOf(const Setting& count) {
  if (count.kind != SettingKind::kCount) return nullptr;
  const auto it = std::find_if(kSettings.begin(), kSettings.end(), [&](const Setting& s) {
    return s.kind == SettingKind::kRate && s.count == count.count;
  });
  return it == kSettings.end() ? nullptr : &*it;
}

std::string AllowedRange(const Setting& setting) {
  switch (setting.kind) {
    case SettingKind::kFunctions:
      return std::to_string(setting.lo) + ".." + std::to_string(setting.hi) + " letters from " +
             std::string(kFunctionLetters);
    case SettingKind::kTerminals:
      return std::to_string(setting.lo) + ".." + std::to_string(setting.hi) + " letters from " +
             std::string(kCellLetterText);
    case SettingKind::kTarget: {
      std::string names;
      for (const NamedRule& rule : NamedRules()) names += std::string(rule.name) + ", ";
      return names + "32 hex digits or an expression of the cells";
    }
    case SettingKind::kCoverage: return "all or none";
    case SettingKind::kRate: return "a decimal 0..1000 with at most 9 digits after the point";
    case SettingKind::kLinking: {
      std::string letters;
      for (const char letter : kLinkingLetters) letters += std::string(letters.empty() ? "" : ", ") + letter;
      return "one of " + letters + ", with genes 2.." + std::to_string(kMaxGenes);
    }
    case SettingKind::kFitness: return "cases or density";
    case SettingKind::kCount: break;
  }
  std::string range = setting.even ? "even, " : setting.odd ? "odd, " : "";
  range += std::to_string(setting.lo) + ".." + (setting.boundByPopulation ? "population" : std::to_string(setting.hi));
  return range;
}

std::string RateText(std::int64_t rate) {
  std::string text = std::to_string(rate / kRateScale);
  std::string fraction = std::to_string(kRateScale + rate % kRateScale).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return fraction.empty() ? text : text + "." + fraction;
}

std::optional<std::int64_t> RateFromText(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() || whole.size() > 4 || !digits(whole) || !digits(fraction) || fraction.size() > 9 ||
      (point != std::string_view::npos && fraction.empty()))
    return std::nullopt;
  std::int64_t rate = 0;
  std::from_chars(whole.data(), whole.data() + whole.size(), rate);
  rate *= kRateScale;
  std::int64_t unit = kRateScale;
  for (const char c : fraction) rate += (c - '0') * (unit /= 10);
  if (rate > kMaxRate) return std::nullopt;
  return rate;
}

std::string SettingText(const Shape& shape, const Setting& setting) {
  switch (setting.kind) {
    case SettingKind::kCount: return std::to_string(shape.*setting.count);
    case SettingKind::kFunctions: return std::string(shape.Functions());
    case SettingKind::kTerminals: return std::string(shape.Terminals());
    case SettingKind::kTarget: return RuleText(shape.target);
    case SettingKind::kCoverage: return shape.coverAll ? "all" : "none";
    case SettingKind::kRate: return shape.*setting.rate == kNoRate ? "" : RateText(shape.*setting.rate);
    case SettingKind::kLinking: return std::string(1, shape.linking);
    case SettingKind::kFitness: return shape.fitness == FitnessKind::kDensity ? "density" : "cases";
  }
  return "";
}

std::optional<std::string> SettingProblem(const Shape& shape, const Setting& setting, std::optional<int> population) {
  switch (setting.kind) {
    case SettingKind::kFunctions: return FunctionsProblem(shape.Functions());
    case SettingKind::kTerminals: return TerminalsProblem(shape.Terminals());
    case SettingKind::kTarget:
    case SettingKind::kCoverage:
    case SettingKind::kFitness: return std::nullopt;
    case SettingKind::kRate: {
      const std::int64_t rate = shape.*setting.rate;
      if (rate == kNoRate || (rate >= 0 && rate <= kMaxRate)) return std::nullopt;
      return Refusal(setting, std::to_string(rate), "is out of range");
    }
    case SettingKind::kLinking:
      if (LinkingOrder(shape.linking) != std::string_view::npos) return std::nullopt;
      return Refusal(setting, std::string(1, shape.linking), "is not a two-argument function");
    case SettingKind::kCount: break;
  }
  const int value = shape.*setting.count;
  // A count a rate set is named with the rate, which is what was given.
  const Setting* rate = RateOf(setting);
  const bool derived = rate != nullptr && shape.*rate->rate != kNoRate;
  const std::string text =
      std::to_string(value) +
      (derived ? ", which " + std::string(rate->name) + "=" + RateText(shape.*rate->rate) + " gives," : "");
  const bool bound = setting.boundByPopulation && population.has_value();
  const int hi = bound ? *population : setting.hi;
  std::string context = bound ? "population=" + std::to_string(*population) : "";
  if (derived && rate->basis == RateBasis::kPerPosition)
    context = "population=" + std::to_string(shape.population) + " head=" + std::to_string(shape.head);
  if (value < setting.lo || value > hi) return Refusal(setting, text, "is out of range", context);
  if (setting.even && value % 2 != 0) return Refusal(setting, text, "is odd", context);
  if (setting.odd && value % 2 == 0) return Refusal(setting, text, "is even", context);
  return std::nullopt;
}

}  // namespace gep
