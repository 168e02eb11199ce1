// One execution as one line of JSON, the unit of a sweep file:
// {"seed":..,"record":2,"settings":{..},"successful_runs":..,"success_rate":..,"runs":[{"first_success":..,
//  "best_fitness":[..],"restarts":..,"winner":{..}|null,"last_best":{..}[,"best_rule":{..}]},..],
//  "first_winner":{..}|null,"version":"..","elapsed_seconds":..,"cpu_seconds":..}
// A line without "record" is of version 1, from before the runs carried
// their individuals: it holds no "winner" nor "last_best", and a line of
// version 2 holds both in every run. A record whose runs carry no individual
// is written as version 1, as it was read. "best_rule" ({"hex":..,
// "classified":..,"rows":..,"share":..}) is in every run of a record of
// version 2 whose settings say fitness=density, and in no run of another.
// What may differ between two sweeps of the same seeds, the build and the
// times, comes last. "version", "cpu_seconds" and "settings" may be missing:
// such a line is read as it is and written back without them, and a record
// without "settings" ran the classic experiment.
// "settings" names the settings in the order of kSettings: every setting
// of the classic experiment, the classic ones included, and the others when
// they are not classic (see SettingsJson).
#pragma once

#include <string>
#include <string_view>

#include "lab/records/execution_record.hpp"

namespace gep::lab {

// Without the line end.
std::string ToJsonLine(const ExecutionRecord& record);

// The record as the line states it: each field of its type and range, the
// settings a variant. Whether an execution could have written it is
// CheckRecord's question, asked by every reader (see record_file.hpp).
// Throws LabError saying what is wrong with the line.
ExecutionRecord ParseJsonLine(std::string_view line);

}  // namespace gep::lab
