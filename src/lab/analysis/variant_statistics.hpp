// What the summary of variant experiments reports for each variant, and for a
// variant against the baseline. Every run counts alone: the runs of all
// executions of a variant are pooled.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lab/analysis/statistics.hpp"

namespace gep::lab {

// A share of successes with its 95% Wilson interval; trials > 0.
struct Proportion {
  std::uint64_t successes = 0;
  std::uint64_t trials = 0;
  double rate = 0.0;
  Interval interval;
};

Proportion EstimateProportion(std::uint64_t successes, std::uint64_t trials);

// The generation of first success over the successful runs only; no mean or
// median without one. The median of an even count is the mean of the middle two.
struct FirstSuccessGenerations {
  std::size_t successfulRuns = 0;
  std::optional<double> mean;
  std::optional<double> median;
};

// firstSuccess holds one entry per run: its first successful generation, or none.
FirstSuccessGenerations SummariseFirstSuccess(std::span<const std::optional<int>> firstSuccess);

// P(g): the share of runs that succeeded by generation g, inclusive, for
// every g from `generation` to `through`.
struct CumulativeSuccess {
  int generation = 0;
  Proportion probability;
  int through = 0;
};

// One point per generation 0..generations-1. Throws LabError when a run's
// first success lies outside the variant's generations; firstSuccess must not
// be empty.
std::vector<CumulativeSuccess> CumulativeSuccessCurve(std::span<const std::optional<int>> firstSuccess,
                                                      int generations);
// The same from a histogram, for a summary that keeps no runs:
// firstSuccessAt[g] runs of `runs` first succeeded at generation g. Past the
// histogram's end P no longer changes, and one point stands for the rest,
// through generations-1: the curve is as long as what the records hold, not
// as the generations their settings name.
std::vector<CumulativeSuccess> CumulativeSuccessCurve(std::span<const std::uint64_t> firstSuccessAt, std::uint64_t runs,
                                                      int generations);

// The independent runs needed to succeed at least once with probability 99%
// when one run succeeds with probability p: ceil(ln 0.01 / ln(1 - p)), 1 when
// p is 1, none ("inf") when p is 0.
std::optional<std::uint64_t> RunsNeeded(double p);

// min over g of population * (g + 1) * RunsNeeded(P(g)), at the first
// generation that reaches it; none ("inf") when P is 0 throughout.
//
// atBudgetEnd: the minimum may lie beyond the generations run. It falls on
// the last generation, or so near it that one generation more that needed
// one run fewer would go below it: population * (last + 2) * (runs - 1) <
// the effort.
struct ComputationalEffort {
  std::optional<std::uint64_t> effort;
  std::optional<int> generation;
  std::optional<std::uint64_t> runsNeeded;
  bool atBudgetEnd = false;
};

ComputationalEffort MinimumEffort(std::span<const CumulativeSuccess> curve, int population);

// "inf" or the number.
std::string FormatEffort(const ComputationalEffort& effort);
// In words: "390 individuals, reached at generation 2 (13 runs)", with what
// it means when the minimum lies at the end of the generations run; its
// numbers in thousands ("133,300 individuals"), as every table prints them.
std::string DescribeEffort(const ComputationalEffort& effort);

// A variant (1) against the baseline (2): the difference of the success rates
// p1 - p2 with its 95% Newcombe hybrid score interval, built from the two
// Wilson intervals, and the two-sided p-value of the pooled two-proportion
// z-test (1 when both groups are all successes or all failures).
struct RateComparison {
  double difference = 0.0;
  Interval interval;
  double z = 0.0;
  double pValue = 1.0;
};

RateComparison CompareRates(std::uint64_t successes1, std::uint64_t trials1, std::uint64_t successes2,
                            std::uint64_t trials2);

struct VariantStatistics {
  Proportion success;
  FirstSuccessGenerations firstSuccess;
  std::vector<CumulativeSuccess> curve;
  ComputationalEffort effort;
};

VariantStatistics SummariseVariant(std::span<const std::optional<int>> firstSuccess, int generations, int population);

}  // namespace gep::lab
