// The "settings" field of a record: every setting by name, in the order of
// kSettingNames, the classic ones included:
// {"runs":100,"generations":100,"population":100,"head":15,"mutations":200,
//  "is_transpositions":10,"root_transpositions":10,"recombinations":50,
//  "functions":"AAAOOONNNIIIXXXDDDRRRMMM"}
#pragma once

#include <nlohmann/json.hpp>

#include "lab/settings/settings.hpp"

namespace gep::lab {

nlohmann::ordered_json SettingsToJson(const Settings& settings);

// Requires every setting and no other name, each within its range, and the
// combination valid. Throws LabError saying what is wrong.
Settings SettingsFromJson(const nlohmann::json& value);

}  // namespace gep::lab
