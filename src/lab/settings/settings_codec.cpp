#include "lab/settings/settings_codec.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "base/rules.hpp"
#include "lab/common/lab_error.hpp"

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
std::optional<std::string> JsonText(const Setting& setting, const nlohmann::json& value) {
  if (setting.count == nullptr) return value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return std::to_string(value.get<std::int64_t>());
  return std::nullopt;
}

}  // namespace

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
  if (setting.count == nullptr) {
    if (auto problem = FunctionsProblem(text)) throw LabError(*problem);
    SetFunctionEntries(shape, text);
    return;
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

void CheckShape(const Shape& shape) {
  if (auto problem = ShapeProblem(shape)) throw LabError(*problem);
}

std::vector<std::string> ChangedAssignments(const Shape& shape) {
  const Shape classic;
  std::vector<std::string> changed;
  for (const Setting& setting : kSettings)
    if (SettingText(shape, setting) != SettingText(classic, setting)) changed.push_back(Assignment(shape, setting));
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
  CheckShape(shape);
  // One variant has one name: "head=05" or "population=50 head=5" would be another.
  if (DescribeSettings(shape) != name) throw LabError("variant '" + name + "' is not named as a sweep names it");
  return shape;
}

std::string SettingsJson(const Shape& shape) {
  std::string text = "{";
  for (const Setting& setting : kSettings) {
    if (&setting != &kSettings.front()) text += ',';
    const std::string value = SettingText(shape, setting);
    text += nlohmann::json(std::string(setting.name)).dump() + ":" +
            (setting.count == nullptr ? nlohmann::json(value).dump() : value);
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
                   (setting->count == nullptr ? "a string" : "a non-negative whole number") + "; " + key +
                   " must be " + AllowedRange(*setting));
  try {
    ReadSetting(shape, *setting, *text);
  } catch (const LabError& error) {
    throw LabError("field \"settings\": " + std::string(error.what()));
  }
}

void FinishSettings(const Shape& shape, unsigned seen) {
  for (const Setting& setting : kSettings)
    if (!(seen & BitOf(setting))) throw LabError("\"settings\" lacks \"" + std::string(setting.name) + "\"");
  if (auto problem = ShapeProblem(shape)) throw LabError("field \"settings\": " + *problem);
}

}  // namespace gep::lab
