#include "lab/settings/variant_options.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "lab/settings/derived_ranges.hpp"
#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

struct Option {
  std::string flag;  // "--set" or "--vary", for the messages
  std::string text;  // as given
  std::string name;
  std::vector<std::string> values;
};

std::vector<std::string> SplitList(std::string_view list) {
  std::vector<std::string> items;
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = list.find(',', from);
    items.emplace_back(list.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
    if (comma == std::string_view::npos) return items;
    from = comma + 1;
  }
}

Option ParseOption(std::string flag, const std::string& text, bool list) {
  const auto equals = text.find('=');
  if (equals == std::string::npos || equals == 0) {
    std::string message = flag + " '" + text + "' is not of the form " + (list ? "NAME=V1,V2,..." : "NAME=VALUE");
    // A setting named without its value: say what the value may be.
    if (IsSettingName(text)) message += "; " + text + " must be " + AllowedRange(text);
    throw LabError(message);
  }
  Option option{std::move(flag), text, text.substr(0, equals), {}};
  if (!IsSettingName(option.name)) {
    Settings probe;
    AssignSetting(probe, option.name, "");  // throws the unknown-name message
  }
  const std::string values = text.substr(equals + 1);
  option.values = list ? SplitList(values) : std::vector<std::string>{values};
  std::vector<std::string> seen;
  for (const std::string& value : option.values) {
    if (list && value.empty())
      throw LabError(option.flag + " " + text + " has an empty value; " + option.name + " must be " +
                     AllowedRange(option.name));
    Settings probe;
    AssignSetting(probe, option.name, value);
    // "05" and "5" are the same variant.
    std::string canonical = SettingValue(probe, option.name);
    if (std::find(seen.begin(), seen.end(), canonical) != seen.end())
      throw LabError(option.flag + " " + text + " lists " + option.name + "=" + canonical +
                     " twice, and each variant runs once; " + option.name + " must be " + AllowedRange(option.name) +
                     ", each value once");
    seen.push_back(std::move(canonical));
  }
  return option;
}

constexpr std::array<std::string_view, 3> kPopulationBound = {"is_transpositions", "root_transpositions",
                                                               "recombinations"};

// A smaller population is the usual first experiment, and the classic counts
// then exceed it. The values the user gave are judged first, alone; then a
// classic count beyond the population is named as one the user never gave.
void ValidateGivenThenClassic(const Settings& variant, std::span<const Option> options) {
  const auto given = [&](std::string_view name) {
    return std::any_of(options.begin(), options.end(), [&](const Option& o) { return o.name == name; });
  };
  Settings givenOnly = variant;
  for (const std::string_view name : kPopulationBound)
    if (!given(name)) AssignSetting(givenOnly, name, "0");  // 0 fits every population
  ValidateSettings(givenOnly);
  for (const std::string_view name : kPopulationBound) {
    const std::string value = SettingValue(variant, name);
    if (given(name) || std::stoi(value) <= variant.population) continue;
    throw LabError(std::string(name) + "=" + value + ", its classic value, is out of range; " + std::string(name) +
                   " must be " + AllowedRange(name) + " (population=" + std::to_string(variant.population) +
                   "); give it with --set or --vary");
  }
  ValidateSettings(variant);
}

}  // namespace

std::vector<Settings> ExpandVariants(std::span<const std::string> setOptions,
                                     std::span<const std::string> varyOptions) {
  std::vector<Option> options;
  for (const std::string& text : setOptions) options.push_back(ParseOption("--set", text, false));
  for (const std::string& text : varyOptions) options.push_back(ParseOption("--vary", text, true));
  for (std::size_t i = 0; i < options.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (options[i].name == options[j].name)
        throw LabError("setting " + options[i].name + " is given twice (" + options[j].flag + " " +
                       options[j].text + " and " + options[i].flag + " " + options[i].text + "); " +
                       options[i].name + " must be " + AllowedRange(options[i].name));

  Settings base;
  for (std::size_t i = 0; i < setOptions.size(); ++i) AssignSetting(base, options[i].name, options[i].values[0]);
  const std::span<const Option> varied = std::span<const Option>(options).subspan(setOptions.size());

  // An odometer over the lists, its last digit turning fastest.
  std::vector<Settings> variants;
  std::vector<std::size_t> digit(varied.size(), 0);
  while (true) {
    Settings variant = base;
    for (std::size_t k = 0; k < varied.size(); ++k) AssignSetting(variant, varied[k].name, varied[k].values[digit[k]]);
    ValidateGivenThenClassic(variant, options);
    ValidateDerivedRanges(variant);
    variants.push_back(std::move(variant));
    std::size_t k = varied.size();
    while (k > 0 && ++digit[k - 1] == varied[k - 1].values.size()) digit[--k] = 0;
    if (k == 0) return variants;
  }
}

}  // namespace gep::lab
