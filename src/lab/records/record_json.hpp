// One execution as one line of JSON, the unit of a sweep file:
// {"seed":..,"settings":{..},"successful_runs":..,"success_rate":..,"runs":[{"first_success":..,
//  "best_fitness":[..],"restarts":..},..],"first_winner":{..}|null,"version":"..",
//  "elapsed_seconds":..,"cpu_seconds":..}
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
