// The settings of a variant as text and as JSON, both ways, for every setting
// of kSettings: the command line's NAME=VALUE, the names of variants in shard
// headers and summaries, and a record's "settings" object. What it reads it
// checks, so a Shape it returns can run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/shape.hpp"

namespace gep::lab {

// Throws LabError listing the settings when there is none of that name.
const Setting& SettingNamed(std::string_view name);

// "head=5".
std::string Assignment(const Shape& shape, const Setting& setting);

// Sets one setting from its text: digits for a count, letters for the
// functions. Throws LabError naming the setting and its range when the value
// lies outside the setting's own range; what depends on the other settings is
// left to CheckShape.
void ReadSetting(Shape& shape, const Setting& setting, std::string_view text);

// Throws LabError saying why the shape cannot run.
void CheckShape(const Shape& shape);

// The settings that differ from the classic ones, in table order.
std::vector<std::string> ChangedAssignments(const Shape& shape);

// "classic", or the changed settings one blank apart: "population=50 head=5".
std::string DescribeSettings(const Shape& shape);

// The inverse of DescribeSettings, for a name a sweep wrote. Throws LabError
// for any other text, or settings that cannot run.
Shape SettingsFromDescription(const std::string& name);

// The "settings" object of a record: every setting, in table order.
// {"runs":100,"generations":100,"population":100,"head":15,"mutations":200,
//  "is_transpositions":10,"root_transpositions":10,"recombinations":50,
//  "functions":"AAAOOONNNIIIXXXDDDRRRMMM"}
std::string SettingsJson(const Shape& shape);

// The "settings" object read one field at a time, as a streaming parser meets
// it; `seen` keeps a bit per setting already read, in table order. A count is
// a non-negative JSON integer and the functions a string; anything else is
// refused. Throws LabError.
void ReadSettingsField(Shape& shape, unsigned& seen, const std::string& key, const nlohmann::json& value);

// At the end of the object: every setting given, and the shape able to run.
void FinishSettings(const Shape& shape, unsigned seen);

}  // namespace gep::lab
