#include "lab/settings/settings_json.hpp"

#include "lab/settings/derived_ranges.hpp"
#include "lab/common/lab_error.hpp"

namespace gep::lab {

nlohmann::ordered_json SettingsToJson(const Settings& settings) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const std::string_view name : kSettingNames) {
    const std::string key(name);
    if (name == "functions")
      object[key] = settings.functions;
    else
      object[key] = std::stoi(SettingValue(settings, name));
  }
  return object;
}

Settings SettingsFromJson(const nlohmann::json& value) {
  if (!value.is_object()) throw LabError("\"settings\" is not an object");
  for (const auto& [key, item] : value.items())
    if (!IsSettingName(key)) throw LabError("\"settings\" holds an unknown setting \"" + key + "\"");
  Settings settings;
  for (const std::string_view name : kSettingNames) {
    const auto it = value.find(std::string(name));
    if (it == value.end()) throw LabError("\"settings\" lacks \"" + std::string(name) + "\"");
    const bool text = name == "functions";
    // A number must be a non-negative integer and "functions" a string; then
    // AssignSetting applies the same ranges as on the command line.
    if (text ? !it->is_string() : !it->is_number_unsigned())
      throw LabError("\"settings\" field \"" + std::string(name) + "\" is not " +
                     (text ? "a string" : "a non-negative whole number") + "; " + std::string(name) + " must be " +
                     AllowedRange(name));
    AssignSetting(settings, name, text ? it->get<std::string>() : std::to_string(it->get<std::uint64_t>()));
  }
  ValidateSettings(settings);
  ValidateDerivedRanges(settings);
  return settings;
}

}  // namespace gep::lab
