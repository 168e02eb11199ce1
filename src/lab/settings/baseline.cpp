#include "lab/settings/baseline.hpp"

#include <algorithm>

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

}  // namespace

bool IsClassic(const Shape& shape) { return shape == Shape{}; }

std::size_t BaselineIndex(std::span<const Shape> variants) {
  auto baseline = std::find_if(variants.begin(), variants.end(), IsClassic);
  if (baseline == variants.end())
    baseline = std::find_if(variants.begin(), variants.end(),
                            [&](const Shape& shape) { return IsClassicOfStudy(variants, shape); });
  return baseline == variants.end() ? 0 : static_cast<std::size_t>(baseline - variants.begin());
}

}  // namespace gep::lab
