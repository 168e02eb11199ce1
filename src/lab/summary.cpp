/*
 * Reduces execution records to the headline Summary and prints it. Summarise pools every run into
 * one success rate with its Wilson interval and takes the minimum, median and maximum of the
 * per-execution rates. It averages the generation of first success over the successful runs only.
 * WriteSummary prints these figures with fixed decimals.
 */
#include "lab/summary.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lab/lab_error.hpp"

namespace gep::lab {
namespace {

// snprintf cuts off any text longer than the buffer instead of writing past it.
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

Summary Summarise(std::span<const ExecutionRecord> records) {
  Summary s;
  std::vector<double> rates;
  std::vector<double> firstSuccesses;
  for (const ExecutionRecord& record : records) {
    // An execution without runs is left out entirely: it counts toward neither the executions nor
    // the per-execution rates, so SuccessRate is never asked of an empty record.
    if (record.runs.empty()) continue;
    ++s.executions;
    rates.push_back(record.SuccessRate());
    for (const RunRecord& run : record.runs) {
      ++s.runs;
      if (run.firstSuccess) {
        ++s.successfulRuns;
        firstSuccesses.push_back(*run.firstSuccess);
      }
    }
  }
  // This also ensures that rates is not empty before front, back and the median, since any run
  // implies one counted execution.
  if (s.runs == 0) throw LabError("the sweep files hold no run");
  // Pooling weights every run equally, so an execution with many runs counts for more here than in
  // the per-execution rates.
  s.pooledRate = static_cast<double>(s.successfulRuns) / static_cast<double>(s.runs);
  s.pooledInterval = WilsonInterval(s.successfulRuns, s.runs);
  std::sort(rates.begin(), rates.end());
  s.minRate = rates.front();
  s.medianRate = QuantileOfSorted(rates, 0.5);
  s.maxRate = rates.back();
  // With no successful run, both first-success figures stay empty, and WriteSummary prints the
  // "none" line instead.
  if (!firstSuccesses.empty()) {
    std::sort(firstSuccesses.begin(), firstSuccesses.end());
    s.meanFirstSuccess = Mean(firstSuccesses);
    s.medianFirstSuccess = QuantileOfSorted(firstSuccesses, 0.5);
  }
  return s;
}

void WriteSummary(const Summary& s, std::ostream& out) {
  out << "Executions: " << s.executions << '\n';
  out << "Runs: " << s.runs << '\n';
  out << "Successful runs: " << s.successfulRuns << '\n';
  out << "Pooled success rate: " << Fixed(s.pooledRate, 4) << " (95% Wilson interval "
      << Fixed(s.pooledInterval.low, 4) << " to " << Fixed(s.pooledInterval.high, 4) << ")\n";
  out << "Success rate per execution: min " << Fixed(s.minRate, 3) << ", median " << Fixed(s.medianRate, 3)
      << ", max " << Fixed(s.maxRate, 3) << '\n';
  // medianFirstSuccess is set together with the mean, so testing the mean is enough before
  // dereferencing both.
  if (s.meanFirstSuccess)
    out << "Generation of first success: mean " << Fixed(*s.meanFirstSuccess, 2) << ", median "
        << Fixed(*s.medianFirstSuccess, 1) << '\n';
  else
    out << "Generation of first success: none, no run succeeded\n";
}

}  // namespace gep::lab
