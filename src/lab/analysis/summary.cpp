#include "lab/analysis/summary.hpp"
#include "lab/common/visible_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "lab/common/fixed_text.hpp"
#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

template <class Key>
std::vector<ValueCount> Counts(const std::map<Key, std::uint64_t>& histogram, double scale = 1.0) {
  std::vector<ValueCount> counts;
  for (const auto& [value, count] : histogram) counts.push_back({static_cast<double>(value) * scale, count});
  return counts;
}

// A version is text from a file: shown escaped, as it reaches a terminal.
std::string BuildName(const std::string& version) {
  return version.empty() ? "no version recorded" : VisibleText(version);
}

std::string Executions(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " execution" : " executions"); }

std::string Builds(const std::map<std::string, std::uint64_t>& versions) {
  std::string text;
  for (const auto& [version, count] : versions)
    text += (text.empty() ? "" : ", ") + BuildName(version) + " (" + Executions(count) + ")";
  return text;
}

}  // namespace

void AddExecution(SummaryTally& tally, const ExecutionRecord& record) {
  // Provenance counts for every record, even one without runs.
  ++tally.versions[record.version.value_or("")];
  // Capped at a year, so that a corrupt value cannot overflow the rounding.
  if (record.cpuSeconds) ++tally.cpuMilliseconds[std::llround(std::min(*record.cpuSeconds, 3.2e7) * 1000.0)];
  if (record.runs.empty()) return;
  ++tally.executions;
  ++tally.rates[record.SuccessRate()];
  for (const RunRecord& run : record.runs) {
    ++tally.runs;
    if (!run.firstSuccess) continue;
    ++tally.successfulRuns;
    const auto generation = static_cast<std::size_t>(*run.firstSuccess);
    if (generation >= tally.firstSuccessAt.size()) tally.firstSuccessAt.resize(generation + 1, 0);
    ++tally.firstSuccessAt[generation];
  }
}

Summary Summarise(const SummaryTally& tally, const SeedCoverage& coverage) {
  if (tally.runs == 0) throw LabError("the sweep files hold no run");
  Summary s;
  s.executions = tally.executions;
  s.seeds = coverage.Spans();
  s.runs = tally.runs;
  s.successfulRuns = tally.successfulRuns;
  s.pooledRate = static_cast<double>(s.successfulRuns) / static_cast<double>(s.runs);
  s.pooledInterval = WilsonInterval(s.successfulRuns, s.runs);
  const std::vector<ValueCount> rates = Counts(tally.rates);
  s.minRate = rates.front().value;
  s.medianRate = QuantileOfCounts(rates, 0.5);
  s.maxRate = rates.back().value;
  if (s.successfulRuns > 0) {
    std::vector<ValueCount> generations;
    std::uint64_t sum = 0;  // exact, where a sum of doubles could round
    for (std::size_t g = 0; g < tally.firstSuccessAt.size(); ++g) {
      generations.push_back({static_cast<double>(g), tally.firstSuccessAt[g]});
      sum += g * tally.firstSuccessAt[g];
    }
    s.meanFirstSuccess = static_cast<double>(sum) / static_cast<double>(s.successfulRuns);
    s.medianFirstSuccess = QuantileOfCounts(generations, 0.5);
  }
  for (const auto& [ms, count] : tally.cpuMilliseconds) s.executionsWithCpu += count;
  if (s.executionsWithCpu > 0) s.medianCpuSeconds = QuantileOfCounts(Counts(tally.cpuMilliseconds, 0.001), 0.5);
  s.versions = tally.versions;
  return s;
}

Summary Summarise(std::span<const ExecutionRecord> records) {
  SummaryTally tally;
  SeedCoverage coverage;
  for (const ExecutionRecord& record : records) {
    coverage.Add(record.seed, {});
    AddExecution(tally, record);
  }
  return Summarise(tally, coverage);
}

void WriteRunCounts(const Summary& s, std::ostream& out) {
  out << "Executions: " << Thousands(s.executions) << '\n';
  out << "Runs: " << Thousands(s.runs) << '\n';
  out << "Seeds: " << DescribeSpans(s.seeds) << '\n';
  out << "Successful runs: " << Thousands(s.successfulRuns) << '\n';
  out << "Pooled success rate: " << Percent(s.pooledRate, 2) << " (95% Wilson interval "
      << Percent(s.pooledInterval.low, 2) << " to " << Percent(s.pooledInterval.high, 2) << ")\n";
}

void WriteRunFigures(const Summary& s, std::ostream& out) {
  WriteRunCounts(s, out);
  out << "Success rate per execution: min " << Percent(s.minRate, 1) << ", median " << Percent(s.medianRate, 1)
      << ", max " << Percent(s.maxRate, 1) << '\n';
  if (s.meanFirstSuccess)
    out << "Generation of first success: mean " << Fixed(*s.meanFirstSuccess, 2) << ", median "
        << Fixed(*s.medianFirstSuccess, 1) << '\n';
  else out << "Generation of first success: none, no run succeeded\n";
}

void WriteSummary(const Summary& s, std::ostream& out, const std::optional<ComputationalEffort>& effort) {
  WriteRunFigures(s, out);
  if (effort) out << "Computational effort: " << DescribeEffort(*effort) << '\n';
  WriteProvenance(s, out);
}

void WriteProvenance(const Summary& s, std::ostream& out) {
  if (s.medianCpuSeconds) {
    out << "CPU time per execution: median " << Fixed(*s.medianCpuSeconds, 3) << " s";
    std::uint64_t records = 0;
    for (const auto& [version, count] : s.versions) records += count;
    if (s.executionsWithCpu < records)
      out << " (recorded for " << Thousands(s.executionsWithCpu) << " of " << Thousands(records) << " executions)";
    out << '\n';
  } else {
    out << "CPU time per execution: not recorded\n";
  }
  WriteBuilds(s, out);
}

std::string CpuPerExecution(const Summary& s) {
  return s.medianCpuSeconds ? Fixed(*s.medianCpuSeconds, 3) + " s" : "not recorded";
}

void WriteBuilds(const Summary& s, std::ostream& out) {
  if (s.versions.size() > 1 || (s.versions.size() == 1 && !s.versions.begin()->first.empty()))
    out << (s.versions.size() == 1 ? "Build: " + BuildName(s.versions.begin()->first) : "Builds: " + Builds(s.versions))
        << '\n';
}

void WarnOfMixedBuilds(const Summary& s, std::ostream& err) {
  if (s.versions.size() > 1)
    err << "gep-lab: warning: the sweep files come from " << s.versions.size()
        << " different builds: " << Builds(s.versions) << '\n';
}

}  // namespace gep::lab
