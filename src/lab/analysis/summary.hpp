// The headline figures of a set of executions, gathered one execution at a
// time in memory that does not grow with their number.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "lab/analysis/statistics.hpp"
#include "lab/analysis/variant_statistics.hpp"
#include "lab/records/execution_record.hpp"
#include "lab/records/seed_coverage.hpp"
#include "lab/records/sweep_files.hpp"

namespace gep::lab {

// What the summary keeps of the executions read so far: counts, and
// histograms of values that take few distinct values.
struct SummaryTally {
  std::uint64_t executions = 0;
  std::uint64_t runs = 0;
  std::uint64_t successfulRuns = 0;
  std::map<double, std::uint64_t> rates;                  // per-execution success rate -> executions
  std::vector<std::uint64_t> firstSuccessAt;              // generation -> runs first solved there
  std::map<std::int64_t, std::uint64_t> cpuMilliseconds;  // CPU time, rounded to the ms -> executions
  std::map<std::string, std::uint64_t> versions;          // build -> executions; "" for none recorded
};

void AddExecution(SummaryTally& tally, const ExecutionRecord& record);

struct Summary {
  std::uint64_t executions = 0;
  std::vector<SeedSpan> seeds;  // the seeds the inputs cover
  std::uint64_t runs = 0;
  std::uint64_t successfulRuns = 0;
  double pooledRate = 0.0;
  Interval pooledInterval;  // 95% Wilson
  double minRate = 0.0;     // of the per-execution success rates
  double medianRate = 0.0;
  double maxRate = 0.0;
  std::optional<double> meanFirstSuccess;  // over the successful runs
  std::optional<double> medianFirstSuccess;
  std::optional<double> medianCpuSeconds;  // over the executions that record it
  std::uint64_t executionsWithCpu = 0;
  std::map<std::string, std::uint64_t> versions;  // as in the tally
};

// Throws LabError when there is no run at all.
Summary Summarise(const SummaryTally& tally, const SeedCoverage& coverage);
// The same of records in memory (seeds must not repeat).
Summary Summarise(std::span<const ExecutionRecord> records);

// Its first lines: executions, runs, seeds, successes and their rates, the
// generation of first success. Counts of four digits and more are grouped in
// thousands, rates are percentages.
void WriteRunFigures(const Summary& summary, std::ostream& out);
// Its first five lines alone: executions, runs, seeds, successes, the pooled rate.
void WriteRunCounts(const Summary& summary, std::ostream& out);
// With an effort, a line for it follows the generation of first success.
void WriteSummary(const Summary& summary, std::ostream& out,
                  const std::optional<ComputationalEffort>& effort = std::nullopt);
// Its last lines alone: the CPU time per execution and the builds.
void WriteProvenance(const Summary& summary, std::ostream& out);
// The builds' line alone, when the records name any.
void WriteBuilds(const Summary& summary, std::ostream& out);
// "1.234 s", the median CPU time per execution, or "not recorded".
std::string CpuPerExecution(const Summary& summary);

// One warning line when the executions come from more than one build, else nothing.
void WarnOfMixedBuilds(const Summary& summary, std::ostream& err);

}  // namespace gep::lab
