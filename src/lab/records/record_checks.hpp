// What an execution can write, asked of a record read back: its runs against
// its settings, every best fitness against the scoring and the kept best
// individual, and its winner against the engine's own translation and scoring
// on the record's target, or with density fitness on the rows of the
// generation it was scored in. A record that fails is not one the lab wrote.
#pragma once

#include "lab/records/execution_record.hpp"

namespace gep::lab {

// Throws LabError saying the first thing that is wrong, in one line.
void CheckRecord(const ExecutionRecord& record);

}  // namespace gep::lab
