// The headline figures of a set of executions.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>

#include "lab/execution_record.hpp"
#include "lab/statistics.hpp"

namespace gep::lab {

struct Summary {
  std::uint64_t executions = 0;
  std::uint64_t runs = 0;
  std::uint64_t successfulRuns = 0;
  double pooledRate = 0.0;
  Interval pooledInterval;  // 95% Wilson
  double minRate = 0.0;     // of the per-execution success rates
  double medianRate = 0.0;
  double maxRate = 0.0;
  std::optional<double> meanFirstSuccess;  // over the successful runs
  std::optional<double> medianFirstSuccess;
};

// Throws LabError when there is no run at all.
Summary Summarise(std::span<const ExecutionRecord> records);

void WriteSummary(const Summary& summary, std::ostream& out);

}  // namespace gep::lab
