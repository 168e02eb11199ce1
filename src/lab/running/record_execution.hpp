// One unattended execution, watched through the experiment's hooks: the prompt
// answered "y", the results file and the console discarded.
#pragma once

#include <cstdint>

#include "driver/experiment.hpp"
#include "lab/records/execution_record.hpp"

namespace gep::lab {

// Installs hooks on `experiment` that fill `record` as the experiment goes.
// Each run's last best holds only its generation and symbols until
// CompleteRecord: a run's expression is made once, not every generation.
void WatchExperiment(Experiment& experiment, ExecutionRecord& record);

// What the hooks leave for the end: each run's first success and the
// expression of its last best, read with `shape`, and with density fitness
// its last best's rule measured on the test rows of the record's seed.
void CompleteRecord(ExecutionRecord& record, const Shape& shape);

// The execution of `seed` in the variant `settings`; the record names the
// variant even when it is the classic one.
ExecutionRecord RecordExecution(std::uint32_t seed, const Shape& settings);

}  // namespace gep::lab
