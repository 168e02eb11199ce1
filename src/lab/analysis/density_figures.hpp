// The figures of a variant of density fitness: over its runs, the share of
// test rows each run's best rule classifies. A share is bounded and its runs
// are often of two kinds (stuck near the share of a constant rule, or near
// 0.8), so the figures are of ranks and counts: the best, the median with an
// interval that assumes no distribution, the runs above two marks.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "lab/analysis/statistics.hpp"
#include "lab/analysis/variant_statistics.hpp"
#include "lab/records/execution_record.hpp"

namespace gep::lab {

// A run's best rule and where it was found.
struct DensityRun {
  std::uint32_t seed = 0;
  int run = 0;  // its index in the execution
  BestRule rule;
  std::optional<RunIndividual> lastBest;  // the individual whose rule it is
};

// Whether `a` stands for its variant rather than `b`: the higher share of
// its own test rows, compared exactly; then the earlier seed, the earlier run.
bool BeforeRun(const DensityRun& a, const DensityRun& b);

// Keeps in `best` the variant's run of the best share over its records so
// far; runs without a best rule leave it as it is.
void KeepBestRun(const ExecutionRecord& record, std::optional<DensityRun>& best);

// What the summary keeps of a density variant's runs: a histogram of their
// shares, which take at most test_rows + 1 values, and the best run.
struct DensityTally {
  std::map<double, std::uint64_t> shares;  // share -> runs
  std::optional<DensityRun> best;
};

void AddDensityRuns(DensityTally& tally, const ExecutionRecord& record);

// Shares above these marks are counted.
inline constexpr std::array<double, 2> kShareMarks = {0.70, 0.80};

struct ShareFigures {
  std::uint64_t runs = 0;
  double best = 0.0;
  double median = 0.0;
  MedianInterval medianInterval;
  double mean = 0.0;
  std::array<Proportion, kShareMarks.size()> above;  // runs whose share is above each mark
};

// Of the shares the ascending counts stand for; the total must not be 0.
ShareFigures FiguresOfShares(std::span<const ValueCount> ascending);

// The same counts of a list of shares, in any order.
std::vector<ValueCount> CountsOfShares(std::span<const double> shares);

struct DensitySummary {
  std::vector<ValueCount> shares;  // ascending
  ShareFigures figures;
  DensityRun best;
  Interval bestInterval;  // 95% Wilson, of the best rule's own rows
};

// None when no run carries a best rule.
std::optional<DensitySummary> SummariseDensity(const DensityTally& tally);

// Figures from the literature, of rules on 149 cells measured on 10^4
// binomial rows: beside a study's own, never compared with them.
struct PublishedShare {
  std::string_view label;
  double share;
};
inline constexpr std::string_view kPublishedConditions = "N = 149, 10^4 binomial rows";
inline constexpr std::array<PublishedShare, 4> kPublishedShares = {{
    {"GKL", 0.816},
    {"best genetic algorithm", 0.822},
    {"best genetic programming (populations of 51,200)", 0.823},
    {"coevolution", 0.860},
}};

}  // namespace gep::lab
