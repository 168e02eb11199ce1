#include "base/shape.hpp"

#include <algorithm>

namespace gep {
namespace {

std::string Refusal(const Setting& setting, std::string_view value, std::string_view problem,
                    std::string_view context = {}) {
  std::string message = std::string(setting.name) + "=" + std::string(value) + " " + std::string(problem) + "; " +
                        std::string(setting.name) + " must be " + AllowedRange(setting);
  if (!context.empty()) message += " (" + std::string(context) + ")";
  return message;
}

}  // namespace

std::optional<std::string> FunctionsProblem(std::string_view value) {
  const Setting& setting = *FindSetting("functions");
  for (const char letter : value)
    if (kFunctionLetters.find(letter) == std::string_view::npos)
      return Refusal(setting, value, "holds '" + std::string(1, letter) + "', which is not a function");
  if (value.size() < static_cast<std::size_t>(setting.lo)) return Refusal(setting, value, "is empty");
  if (value.size() > static_cast<std::size_t>(setting.hi))
    return Refusal(setting, value, "has " + std::to_string(value.size()) + " letters");
  return std::nullopt;
}

const Setting* FindSetting(std::string_view name) {
  const auto it = std::find_if(kSettings.begin(), kSettings.end(), [&](const Setting& s) { return s.name == name; });
  return it == kSettings.end() ? nullptr : &*it;
}

std::string AllowedRange(const Setting& setting) {
  if (setting.count == nullptr)
    return std::to_string(setting.lo) + ".." + std::to_string(setting.hi) + " letters from " +
           std::string(kFunctionLetters);
  std::string range = setting.even ? "even, " : "";
  range += std::to_string(setting.lo) + ".." + (setting.boundByPopulation ? "population" : std::to_string(setting.hi));
  return range;
}

std::string SettingText(const Shape& shape, const Setting& setting) {
  return setting.count == nullptr ? std::string(shape.Functions()) : std::to_string(shape.*setting.count);
}

std::optional<std::string> SettingProblem(const Shape& shape, const Setting& setting, std::optional<int> population) {
  if (setting.count == nullptr) return FunctionsProblem(shape.Functions());
  const int value = shape.*setting.count;
  const std::string text = std::to_string(value);
  const bool bound = setting.boundByPopulation && population.has_value();
  const int hi = bound ? *population : setting.hi;
  const std::string context = bound ? "population=" + std::to_string(*population) : "";
  if (value < setting.lo || value > hi) return Refusal(setting, text, "is out of range", context);
  if (setting.even && value % 2 != 0) return Refusal(setting, text, "is odd", context);
  return std::nullopt;
}

}  // namespace gep
