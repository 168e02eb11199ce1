#include "lab/settings/variant_options.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/rules.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/settings/settings_codec.hpp"
#include "lab/settings/study_size.hpp"

namespace gep::lab {
namespace {

struct Option {
  std::string flag;  // "--set" or "--vary", for the messages; empty for a word of a listed variant
  std::string text;  // as given
  const Setting* setting;
  std::vector<std::string> values;
};

// At the commas outside brackets: a target such as MAJ(c, a, 3) is one value.
std::vector<std::string> SplitList(std::string_view list) {
  std::vector<std::string> items(1);
  int depth = 0;
  for (const char c : list) {
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (c == ',' && depth <= 0) items.emplace_back();
    else items.back() += c;
  }
  return items;
}

std::string MustBe(const Setting& setting) { return std::string(setting.name) + " must be " + AllowedRange(setting); }

// Where an option was given, for the messages: "--set head=5", or for a
// word of a listed variant, whose messages name the variant first,
// "head=5 in this variant".
std::string SourceOf(const Option& option) {
  return option.flag.empty() ? option.text + " in this variant" : option.flag + " " + option.text;
}

Option ParseOption(std::string flag, const std::string& text, bool list) {
  const auto equals = text.find('=');
  if (equals == std::string::npos || equals == 0) {
    std::string message =
        (flag.empty() ? "'" : flag + " '") + text + "' is not of the form " + (list ? "NAME=V1,V2,..." : "NAME=VALUE");
    // A setting named without its value: say what the value may be.
    if (const Setting* setting = FindSetting(text)) message += "; " + MustBe(*setting);
    throw LabError(message);
  }
  const Setting& setting = SettingNamed(std::string_view(text).substr(0, equals));
  Option option{std::move(flag), text, &setting, {}};
  const std::string values = text.substr(equals + 1);
  option.values = list ? SplitList(values) : std::vector<std::string>{values};
  std::unordered_set<std::string> seen;
  for (const std::string& value : option.values) {
    if (list && value.empty()) throw LabError(option.flag + " " + text + " has an empty value; " + MustBe(setting));
    Shape probe;
    ReadSetting(probe, setting, value);
    // "05" and "5" are the same variant.
    if (!seen.insert(SettingText(probe, setting)).second)
      throw LabError(option.flag + " " + text + " lists " + Assignment(probe, setting) +
                     " twice, and each variant runs once; " + MustBe(setting) + ", each value once");
  }
  return option;
}

// A smaller population is the usual first experiment, and the classic counts
// then exceed it. The values the user gave are judged first, alone; then a
// classic count beyond the population is named as one the user never gave.
void CheckGivenThenClassic(const Shape& variant, std::span<const Option> options, bool listed) {
  // A count its rate sets counts as given.
  const auto given = [&](const Setting& setting) {
    const Setting* rate = RateOf(setting);
    return std::any_of(options.begin(), options.end(),
                       [&](const Option& o) { return o.setting == &setting || o.setting == rate; });
  };
  Shape givenOnly = variant;
  for (const Setting& setting : kSettings)
    if (setting.boundByPopulation && !given(setting)) givenOnly.*setting.count = 0;  // 0 fits every population
  // The population first: the counts bound by it are judged against it.
  if (auto problem = SettingProblem(givenOnly, *FindSetting("population"), std::nullopt)) throw LabError(*problem);
  for (const Setting& setting : kSettings)
    if (auto problem = SettingProblem(givenOnly, setting, givenOnly.population)) throw LabError(*problem);
  // The classic linking is a default, not a choice: named with one gene, it
  // would say the study joins genes it does not have.
  if (variant.genes == 1 && given(*FindSetting("linking"))) throw LabError(LinkingWithOneGeneProblem(variant.linking));
  for (const Setting& setting : kSettings) {
    if (!setting.boundByPopulation || given(setting) || variant.*setting.count <= variant.population) continue;
    throw LabError(Assignment(variant, setting) + ", its classic value, is out of range; " + MustBe(setting) +
                   " (population=" + std::to_string(variant.population) + "); give it " +
                   (listed ? "in the variant, or with --set or --vary" : "with --set or --vary"));
  }
  CheckShape(variant);
}

// Counted from the lists alone, so that a product of millions is refused
// before a single variant is made.
std::size_t CheckVariantCount(std::span<const Option> varied, std::size_t listed) {
  std::uint64_t product = std::max<std::size_t>(listed, 1);
  std::string factors;
  for (const Option& option : varied) {
    // Capped just above the limit, so the product cannot overflow.
    product = std::min<std::uint64_t>(product * option.values.size(), kMaxVariants + 1);
    factors += (factors.empty() ? "" : " x ") + std::to_string(option.values.size());
  }
  const std::string most = ", more than a study may have, at most " + std::to_string(kMaxVariants);
  if (product <= kMaxVariants) return static_cast<std::size_t>(product);
  if (listed == 0) throw LabError("--vary gives " + factors + " variants" + most);
  if (varied.empty()) throw LabError("--variant and --design list " + std::to_string(listed) + " variants" + most);
  throw LabError("--vary gives " + factors + " variants for each of the " + std::to_string(listed) + " listed" + most);
}

// A name given twice, and a rate beside the count it sets.
void CheckPairs(std::span<const Option> options) {
  for (std::size_t i = 0; i < options.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (options[i].setting == options[j].setting)
        throw LabError("setting " + std::string(options[i].setting->name) + " is given twice (" + SourceOf(options[j]) +
                       " and " + SourceOf(options[i]) + "); " + MustBe(*options[i].setting));
  for (const Option& rate : options)
    for (const Option& count : options)
      if (rate.setting->kind == SettingKind::kRate && count.setting->kind == SettingKind::kCount &&
          rate.setting->count == count.setting->count)
        throw LabError(std::string(rate.setting->name) + " and " + std::string(count.setting->name) +
                       " are both given (" + SourceOf(rate) + " and " + SourceOf(count) +
                       "); the rate sets the count: give one of them");
}

// Appends the variants of one listed variant (the classic one when none is
// listed): its settings over the --set values, crossed with the --vary lists.
void AppendVariantsOf(const ListedVariant& line, std::span<const Option> sets, std::span<const Option> varied,
                      bool listed, std::vector<Shape>& variants, const std::atomic<int>* stop) {
  std::vector<Option> options(sets.begin(), sets.end());
  for (const std::string& word : line.settings) options.push_back(ParseOption("", word, false));
  options.insert(options.end(), varied.begin(), varied.end());
  if (!line.settings.empty()) CheckPairs(options);
  const auto given = [&](std::string_view name) {
    return std::any_of(options.begin(), options.end(), [&](const Option& o) { return o.setting->name == name; });
  };
  const bool terminalsGiven = given("terminals"), thresholdGiven = given("hit_threshold");

  Shape base;
  for (std::size_t i = 0; i < options.size() - varied.size(); ++i)
    ReadSetting(base, *options[i].setting, options[i].values[0]);
  // An odometer over the lists, its last digit turning fastest.
  std::vector<std::size_t> digit(varied.size(), 0);
  while (stop == nullptr || stop->load() == 0) {
    Shape variant = base;
    for (std::size_t k = 0; k < varied.size(); ++k)
      ReadSetting(variant, *varied[k].setting, varied[k].values[digit[k]]);
    CompleteShape(variant, terminalsGiven, thresholdGiven);
    CheckGivenThenClassic(variant, options, listed);
    variants.push_back(variant);
    std::size_t k = varied.size();
    while (k > 0 && ++digit[k - 1] == varied[k - 1].values.size()) digit[--k] = 0;
    if (k == 0) break;
  }
}

// Two listed variants crossed with the same --vary values are equal for every
// value or for none, the --vary names being in neither: their first variants
// tell. Sorted rather than hashed or mapped, so that a million listed
// variants cost an index each. Names the first variant equal to an earlier one.
void RefuseRepeats(std::span<const ListedVariant> listed, std::span<const Shape> variants, std::size_t each,
                   bool varied) {
  std::vector<std::size_t> order(listed.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return variants[a * each] < variants[b * each]; });
  std::optional<std::pair<std::size_t, std::size_t>> repeat;
  for (std::size_t i = 0; i < order.size();) {
    std::size_t end = i + 1;
    while (end < order.size() && variants[order[end] * each] == variants[order[i] * each]) ++end;
    if (end - i > 1 && (!repeat || order[i + 1] < repeat->second)) repeat = std::pair(order[i], order[i + 1]);
    i = end;
  }
  if (!repeat) return;
  const std::string name = DescribeSettings(variants[repeat->first * each]);
  throw LabError(listed[repeat->first].where + " and " + listed[repeat->second].where +
                 (varied ? " give the same variants, the first " + name : " are the same variant, " + name) +
                 ", and a sweep runs each variant once: list it once");
}

}  // namespace

std::vector<Shape> ExpandVariants(std::span<const std::string> setOptions, std::span<const std::string> varyOptions,
                                  const std::atomic<int>* stop) {
  return ExpandVariants(setOptions, varyOptions, {}, stop);
}

std::vector<Shape> ExpandVariants(std::span<const std::string> setOptions, std::span<const std::string> varyOptions,
                                  std::span<const ListedVariant> listed, const std::atomic<int>* stop) {
  std::vector<Option> options;
  for (const std::string& text : setOptions) options.push_back(ParseOption("--set", text, false));
  for (const std::string& text : varyOptions) options.push_back(ParseOption("--vary", text, true));
  CheckPairs(options);
  const std::span<const Option> sets = std::span<const Option>(options).first(setOptions.size());
  const std::span<const Option> varied = std::span<const Option>(options).subspan(setOptions.size());
  const std::size_t count = CheckVariantCount(varied, listed.size());

  const ListedVariant classic;
  const std::span<const ListedVariant> lines = listed.empty() ? std::span(&classic, 1) : listed;
  std::vector<Shape> variants;
  variants.reserve(count);
  for (const ListedVariant& line : lines) {
    if (stop != nullptr && stop->load() != 0) return variants;
    try {
      AppendVariantsOf(line, sets, varied, !listed.empty(), variants, stop);
    } catch (const LabError& error) {
      if (line.where.empty()) throw;
      throw LabError(line.where + ": " + error.text);
    }
  }
  if (listed.size() > 1 && variants.size() == count)
    RefuseRepeats(listed, variants, count / listed.size(), !varied.empty());
  return variants;
}

}  // namespace gep::lab
