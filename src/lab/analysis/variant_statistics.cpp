#include "lab/analysis/variant_statistics.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "lab/common/fixed_text.hpp"
#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

constexpr double kFailureTolerated = 0.01;  // 99% confidence of at least one success
// A ratio this close to a whole number is that number: 1 - 0.9 is not exactly
// 0.1 in binary, yet two runs at P = 0.9 fail together with probability 0.01.
constexpr double kWholeTolerance = 1e-9;

}  // namespace

Proportion EstimateProportion(std::uint64_t successes, std::uint64_t trials) {
  return {successes, trials, static_cast<double>(successes) / static_cast<double>(trials),
          WilsonInterval(successes, trials)};
}

FirstSuccessGenerations SummariseFirstSuccess(std::span<const std::optional<int>> firstSuccess) {
  std::vector<int> generations;
  for (const auto& g : firstSuccess)
    if (g) generations.push_back(*g);
  FirstSuccessGenerations summary;
  summary.successfulRuns = generations.size();
  if (generations.empty()) return summary;
  std::sort(generations.begin(), generations.end());
  const double n = static_cast<double>(generations.size());
  summary.mean = std::accumulate(generations.begin(), generations.end(), 0.0) / n;
  const std::size_t middle = generations.size() / 2;
  summary.median =
      generations.size() % 2 == 1 ? generations[middle] : (generations[middle - 1] + generations[middle]) / 2.0;
  return summary;
}

std::vector<CumulativeSuccess> CumulativeSuccessCurve(std::span<const std::optional<int>> firstSuccess,
                                                      int generations) {
  std::vector<std::uint64_t> firstAt;
  for (const auto& g : firstSuccess) {
    if (!g) continue;
    if (*g < 0) throw LabError("a run's first success lies at a negative generation");
    const auto at = static_cast<std::size_t>(*g);
    if (at >= firstAt.size()) firstAt.resize(at + 1, 0);
    ++firstAt[at];
  }
  std::vector<CumulativeSuccess> curve = CumulativeSuccessCurve(firstAt, firstSuccess.size(), generations);
  // Runs in memory are few: a point for each generation reads more plainly.
  if (curve.back().through != curve.back().generation) {
    const CumulativeSuccess tail = curve.back();
    curve.pop_back();
    for (int g = tail.generation; g <= tail.through; ++g) curve.push_back({g, tail.probability, g});
  }
  return curve;
}

std::vector<CumulativeSuccess> CumulativeSuccessCurve(std::span<const std::uint64_t> firstSuccessAt, std::uint64_t runs,
                                                      int generations) {
  for (std::size_t g = static_cast<std::size_t>(generations); g < firstSuccessAt.size(); ++g)
    if (firstSuccessAt[g] != 0)
      throw LabError("a run's first success at generation " + std::to_string(g) + " lies outside the " +
                     std::to_string(generations) + " generations of its variant");
  std::vector<CumulativeSuccess> curve;
  std::uint64_t successes = 0;
  const int held =
      static_cast<int>(std::min<std::size_t>(firstSuccessAt.size(), static_cast<std::size_t>(generations)));
  for (int g = 0; g < held; ++g) {
    successes += firstSuccessAt[static_cast<std::size_t>(g)];
    curve.push_back({g, EstimateProportion(successes, runs), g});
  }
  if (held < generations) curve.push_back({held, EstimateProportion(successes, runs), generations - 1});
  return curve;
}

std::optional<std::uint64_t> RunsNeeded(double p) {
  if (p <= 0.0) return std::nullopt;
  if (p >= 1.0) return 1;
  const double ratio = std::log(kFailureTolerated) / std::log1p(-p);
  return static_cast<std::uint64_t>(std::max(1.0, std::ceil(ratio * (1.0 - kWholeTolerance))));
}

ComputationalEffort MinimumEffort(std::span<const CumulativeSuccess> curve, int population) {
  ComputationalEffort best;
  for (const CumulativeSuccess& point : curve) {
    const auto runs = RunsNeeded(point.probability.rate);
    if (!runs) continue;
    const std::uint64_t effort =
        static_cast<std::uint64_t>(population) * static_cast<std::uint64_t>(point.generation + 1) * *runs;
    if (!best.effort || effort < *best.effort) best = {effort, point.generation, runs};
  }
  if (best.effort) {
    // Within a point's generations the effort only grows: its least is at the first.
    const auto last = static_cast<std::uint64_t>(curve.back().through);
    const auto at = static_cast<std::uint64_t>(*best.generation);
    best.atBudgetEnd =
        at == last || (*best.runsNeeded > 1 && (last + 2) * (*best.runsNeeded - 1) < (at + 1) * *best.runsNeeded);
  }
  return best;
}

std::string FormatEffort(const ComputationalEffort& effort) {
  return effort.effort ? std::to_string(*effort.effort) : "inf";
}

std::string DescribeEffort(const ComputationalEffort& effort) {
  if (!effort.effort) return "inf, no run succeeded";
  return Thousands(*effort.effort) + " individuals, reached at generation " + std::to_string(*effort.generation) +
         " (" + Thousands(*effort.runsNeeded) + (*effort.runsNeeded == 1 ? " run)" : " runs)") +
         (effort.atBudgetEnd ? "; at the end of the generations run, so the minimum may lie beyond them" : "");
}

RateComparison CompareRates(std::uint64_t successes1, std::uint64_t trials1, std::uint64_t successes2,
                            std::uint64_t trials2) {
  const Proportion a = EstimateProportion(successes1, trials1);
  const Proportion b = EstimateProportion(successes2, trials2);
  RateComparison comparison;
  comparison.difference = a.rate - b.rate;
  // Each side of the difference takes the distances to the Wilson bounds that
  // push the difference that way.
  comparison.interval.low = comparison.difference - std::hypot(a.rate - a.interval.low, b.interval.high - b.rate);
  comparison.interval.high = comparison.difference + std::hypot(a.interval.high - a.rate, b.rate - b.interval.low);

  const double n1 = static_cast<double>(trials1);
  const double n2 = static_cast<double>(trials2);
  const double pooled = static_cast<double>(successes1 + successes2) / (n1 + n2);
  const double variance = pooled * (1.0 - pooled) * (1.0 / n1 + 1.0 / n2);
  if (variance > 0.0) {
    comparison.z = comparison.difference / std::sqrt(variance);
    comparison.pValue = std::erfc(std::fabs(comparison.z) / std::sqrt(2.0));
  }
  return comparison;
}

VariantStatistics SummariseVariant(std::span<const std::optional<int>> firstSuccess, int generations, int population) {
  VariantStatistics statistics;
  const auto successes = static_cast<std::uint64_t>(
      std::count_if(firstSuccess.begin(), firstSuccess.end(), [](const auto& g) { return g.has_value(); }));
  statistics.success = EstimateProportion(successes, firstSuccess.size());
  statistics.firstSuccess = SummariseFirstSuccess(firstSuccess);
  statistics.curve = CumulativeSuccessCurve(firstSuccess, generations);
  statistics.effort = MinimumEffort(statistics.curve, population);
  return statistics;
}

}  // namespace gep::lab
