#include "lab/analysis/variant_names.hpp"

#include <algorithm>

#include "lab/common/words.hpp"
#include "lab/settings/baseline.hpp"
#include "lab/settings/settings_codec.hpp"

namespace gep::lab {

std::vector<const Setting*> VariedSettings(std::span<const Shape> shapes) {
  std::vector<const Setting*> varied;
  if (shapes.empty()) return varied;
  // What follows from another setting (a count its rate sets, a target's own
  // terminals) is not named, and so does not vary a study.
  for (const Setting& setting : kSettings) {
    const std::string first = SettingText(shapes.front(), setting);
    if (std::any_of(shapes.begin(), shapes.end(), [&](const Shape& s) { return Named(s, setting); }) &&
        std::any_of(shapes.begin(), shapes.end(), [&](const Shape& s) { return SettingText(s, setting) != first; }))
      varied.push_back(&setting);
  }
  return varied;
}

std::vector<std::string> VariantNames(std::span<const Shape> shapes) {
  const std::vector<const Setting*> varied = VariedSettings(shapes);
  std::vector<std::string> names;
  for (const Shape& shape : shapes) {
    if (IsClassic(shape) || varied.size() < 2) {
      names.push_back(DescribeSettings(shape));
      continue;
    }
    std::string name;
    // A rate this variant was not given names nothing: its count stands. One
    // gene joins nothing: its linking, a default, would read as a choice.
    for (const Setting* setting : varied)
      if (!SettingText(shape, *setting).empty() && (setting->kind != SettingKind::kLinking || shape.genes > 1))
        AppendWord(name, Assignment(shape, *setting));
    names.push_back(name);
  }
  return names;
}

std::string SharedSettingsLeftOut(std::span<const Shape> shapes) {
  const std::vector<const Setting*> varied = VariedSettings(shapes);
  if (varied.size() < 2) return "";
  // A shared setting has the first shape's value everywhere.
  std::string shared;
  for (const Setting& setting : kSettings) {
    if (std::find(varied.begin(), varied.end(), &setting) != varied.end()) continue;
    if (Named(shapes.front(), setting)) AppendWord(shared, Assignment(shapes.front(), setting));
  }
  return shared;
}

}  // namespace gep::lab
