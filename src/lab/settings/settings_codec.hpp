// The settings of a variant as text and as JSON, both ways, for every setting
// of kSettings: the command line's NAME=VALUE, the names of variants in shard
// headers and summaries, and a record's "settings" object. What it reads it
// checks, so a Shape it returns can run.
#pragma once

#include <span>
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
// functions or terminals, a name, hex or expression for the target, all or
// none, a decimal for a rate. Throws LabError naming the setting and its range when the value
// lies outside the setting's own range; what depends on the other settings is
// left to CheckShape.
void ReadSetting(Shape& shape, const Setting& setting, std::string_view text);

// A target by name, as 32 hex digits, or as an expression in the report's
// infix form. Throws LabError.
Rule ReadTarget(std::string_view text);

// What follows from the settings read: the terminals of the target and the
// hit threshold of the fitness, unless they were given, and the counts the
// rates give. Throws LabError for a target whose terminals must be given (one
// that depends on fewer than two cells).
void CompleteShape(Shape& shape, bool terminalsGiven, bool thresholdGiven);

// Throws LabError saying why the shape cannot run.
void CheckShape(const Shape& shape);

// Whether the name of the shape's variant states the setting: it differs from
// the classic one, the terminals from the target's own; a count set by a
// rate is not named, its rate is.
bool Named(const Shape& shape, const Setting& setting);

// The settings that differ from the classic ones, in table order.
std::vector<std::string> ChangedAssignments(const Shape& shape);

// "classic", or the changed settings one blank apart: "population=50 head=5".
// The terminals are named when they are not the target's own, and a count
// set by a rate by its rate.
std::string DescribeSettings(const Shape& shape);

// The inverse of DescribeSettings, for a name a sweep wrote. Throws LabError
// for any other text, or settings that cannot run.
Shape SettingsFromDescription(const std::string& name);

// The "settings" object of a record, in table order: every setting of the
// classic record,
// {"runs":100,"generations":100,"population":100,"head":15,"mutations":200,
//  "is_transpositions":10,"root_transpositions":10,"recombinations":50,
//  "functions":"AAAOOONNNIIIXXXDDDRRRMMM"},
// then those of the others that are not classic: the target as its hex, with
// its terminals; a rate given, beside the count it gave.
std::string SettingsJson(const Shape& shape);
// Whether the "settings" object of the shape's records names the setting.
bool InRecord(const Shape& shape, const Setting& setting);

// The "settings" object read one field at a time, as a streaming parser meets
// it; `seen` keeps a bit per setting already read, in table order. A count is
// a non-negative JSON integer and the functions a string; anything else is
// refused. Throws LabError.
void ReadSettingsField(Shape& shape, unsigned& seen, const std::string& key, const nlohmann::json& value);

// At the end of the object: every setting of the classic record given, the
// terminals of the target and the counts of the rates completed, each rate's
// count the one it gives, and the shape able to run.
void FinishSettings(Shape& shape, unsigned seen);

// One line per variant whose terminals lack a cell its target depends on.
std::vector<std::string> TargetWarnings(std::span<const Shape> variants);

}  // namespace gep::lab
