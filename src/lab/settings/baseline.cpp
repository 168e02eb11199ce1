#include "lab/settings/baseline.hpp"

#include <algorithm>

#include "lab/common/lab_error.hpp"
#include "lab/settings/settings_codec.hpp"

namespace gep::lab {
namespace {

bool Shared(std::span<const Shape> variants, const Setting& setting) {
  const std::string first = SettingText(variants.front(), setting);
  return std::all_of(variants.begin(), variants.end(),
                     [&](const Shape& shape) { return SettingText(shape, setting) == first; });
}

// Classic wherever the study varies: what all variants share is the study's
// question, not a difference from its baseline.
bool IsClassicOfStudy(std::span<const Shape> variants, const Shape& shape) {
  const Shape classic;
  return std::all_of(kSettings.begin(), kSettings.end(), [&](const Setting& setting) {
    return SettingText(shape, setting) == SettingText(classic, setting) || Shared(variants, setting);
  });
}

// At the blanks outside brackets: "target=MAJ(c, a, 3)" is one item.
std::vector<std::string> SplitItems(std::string_view list) {
  std::vector<std::string> items;
  int depth = 0;
  bool inItem = false;
  for (const char c : list) {
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    const bool blank = (c == ' ' || c == '\t') && depth <= 0;
    if (blank) {
      inItem = false;
      continue;
    }
    if (!inItem) items.emplace_back();
    inItem = true;
    items.back() += c;
  }
  return items;
}

}  // namespace

bool IsClassic(const Shape& shape) { return shape == Shape{}; }

std::size_t BaselineIndex(std::span<const Shape> variants) {
  auto baseline = std::find_if(variants.begin(), variants.end(), IsClassic);
  if (baseline == variants.end())
    baseline = std::find_if(variants.begin(), variants.end(),
                            [&](const Shape& shape) { return IsClassicOfStudy(variants, shape); });
  return baseline == variants.end() ? 0 : static_cast<std::size_t>(baseline - variants.begin());
}

WantedValues ReadWantedValues(std::string_view list) {
  WantedValues wanted{std::string(list), {}, Shape{}};
  const std::string quoted = "--baseline '" + std::string(list) + "'";
  const std::vector<std::string> items = SplitItems(list);
  if (items.empty()) throw LabError(quoted + " names no setting; give NAME=VALUE, one or more, blank-separated");
  for (const std::string& item : items) {
    const auto equals = item.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == item.size())
      throw LabError(quoted + ": '" + item + "' is not of the form NAME=VALUE");
    try {
      const Setting& setting = SettingNamed(std::string_view(item).substr(0, equals));
      if (std::find(wanted.settings.begin(), wanted.settings.end(), &setting) != wanted.settings.end())
        throw LabError(std::string(setting.name) + " is given twice");
      ReadSetting(wanted.values, setting, std::string_view(item).substr(equals + 1));
      wanted.settings.push_back(&setting);
    } catch (const LabError& error) {
      throw LabError(quoted + ": " + error.text);
    }
  }
  return wanted;
}

bool HasValues(const Shape& shape, const WantedValues& wanted) {
  return std::all_of(wanted.settings.begin(), wanted.settings.end(),
                     [&](const Setting* setting) { return CompareSetting(shape, wanted.values, *setting) == 0; });
}

}  // namespace gep::lab
