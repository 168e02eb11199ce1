#include "lab/analysis/density_figures.hpp"

#include <algorithm>

namespace gep::lab {

bool BeforeRun(const DensityRun& a, const DensityRun& b) {
  // Cross-multiplied: two shares of different test rows compare without rounding.
  const auto mine = static_cast<std::int64_t>(a.rule.classified) * b.rule.rows;
  const auto theirs = static_cast<std::int64_t>(b.rule.classified) * a.rule.rows;
  if (mine != theirs) return mine > theirs;
  if (a.seed != b.seed) return a.seed < b.seed;
  return a.run < b.run;
}

void KeepBestRun(const ExecutionRecord& record, std::optional<DensityRun>& best) {
  for (std::size_t i = 0; i < record.runs.size(); ++i) {
    const RunRecord& run = record.runs[i];
    if (!run.bestRule) continue;
    DensityRun candidate{record.seed, static_cast<int>(i), *run.bestRule, std::nullopt};
    if (best && !BeforeRun(candidate, *best)) continue;
    candidate.lastBest = run.lastBest;
    best = std::move(candidate);
  }
}

void AddDensityRuns(DensityTally& tally, const ExecutionRecord& record) {
  for (const RunRecord& run : record.runs)
    if (run.bestRule) ++tally.shares[run.bestRule->Share()];
  KeepBestRun(record, tally.best);
}

ShareFigures FiguresOfShares(std::span<const ValueCount> ascending) {
  ShareFigures f;
  double sum = 0.0;
  for (const ValueCount& entry : ascending) {
    if (entry.count == 0) continue;
    f.runs += entry.count;
    sum += entry.value * static_cast<double>(entry.count);
    f.best = entry.value;
  }
  f.mean = sum / static_cast<double>(f.runs);
  f.median = QuantileOfCounts(ascending, 0.5);
  f.medianInterval = MedianIntervalOfCounts(ascending);
  for (std::size_t m = 0; m < kShareMarks.size(); ++m) {
    std::uint64_t above = 0;
    for (const ValueCount& entry : ascending)
      if (entry.value > kShareMarks[m]) above += entry.count;
    f.above[m] = EstimateProportion(above, f.runs);
  }
  return f;
}

std::vector<ValueCount> CountsOfShares(std::span<const double> shares) {
  std::map<double, std::uint64_t> histogram;
  for (const double share : shares) ++histogram[share];
  std::vector<ValueCount> counts;
  for (const auto& [share, runs] : histogram) counts.push_back({share, runs});
  return counts;
}

std::optional<DensitySummary> SummariseDensity(const DensityTally& tally) {
  if (tally.shares.empty() || !tally.best) return std::nullopt;
  DensitySummary s;
  for (const auto& [share, runs] : tally.shares) s.shares.push_back({share, runs});
  s.figures = FiguresOfShares(s.shares);
  s.best = *tally.best;
  s.bestInterval = WilsonInterval(static_cast<std::uint64_t>(s.best.rule.classified),
                                  static_cast<std::uint64_t>(std::max(s.best.rule.rows, 1)));
  return s;
}

}  // namespace gep::lab
