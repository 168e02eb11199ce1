// A study summarised by hand, as the analysis fills it, in groups: the
// variants of each group one after the other, each group's baseline among
// them, curves that rise at their own pace, efforts that have no value until
// a run succeeds, and one outside figure per group.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "lab/analysis/summary_variants.hpp"

namespace gep::lab::test_study {

struct StudyPlan {
  std::size_t groups = 2;
  std::size_t perGroup = 15;
  std::size_t baselineAt = 0;  // the baseline's place within each group
  int generations = 20;
  std::string nameTail;  // added to every name, to make them long
  bool references = true;
};

inline VariantsSummary GroupedStudy(const StudyPlan& plan) {
  VariantsSummary summary;
  summary.groupBy = "target";
  const char* targets[] = {"classic", "majority", "parity6", "gkl"};
  for (std::size_t g = 0; g < plan.groups; ++g) {
    VariantGroup group;
    group.name = std::string("target=") + targets[g % 4];
    for (std::size_t k = 0; k < plan.perGroup; ++k) {
      VariantSummary v;
      v.settings.population = 20 + 10 * static_cast<int>(k);
      v.settings.generations = plan.generations;
      v.settings.runs = 10;
      v.settings.target.low = g + 1;  // apart from the classic, so that every variant has a colour of its own
      v.name = group.name + " population=" + std::to_string(v.settings.population) + plan.nameTail;
      v.group = g;
      // Solved from generation 3 + k % 5 on, to a share of its own.
      const int first = 3 + static_cast<int>(k % 5);
      const double top = 0.1 + 0.05 * static_cast<double>(k % 7) + 0.1 * static_cast<double>(g);
      for (int gen = 0; gen < plan.generations; ++gen) {
        const double rate = gen < first ? 0.0 : top * (gen - first + 1) / (plan.generations - first);
        v.curve.push_back(
            {gen, {static_cast<std::uint64_t>(rate * 10), 10, rate, {rate * 0.6, rate * 1.2 + 0.05}}, gen});
        v.effortCurve.push_back(gen < first ? std::nullopt
                                            : std::optional<std::uint64_t>(v.settings.population * (gen + 1) *
                                                                           (60 / (gen - first + 1) + 4)));
      }
      v.summary.runs = 10;
      v.summary.pooledRate = top;
      v.summary.pooledInterval = {top * 0.5, top * 0.5 + 0.2};
      std::size_t least = static_cast<std::size_t>(first);
      for (std::size_t gen = least; gen < v.effortCurve.size(); ++gen)
        if (*v.effortCurve[gen] < *v.effortCurve[least]) least = gen;
      v.effort = {v.effortCurve[least], static_cast<int>(least), 3, false};
      v.effortInterval = {*v.effortCurve[least] / 2,
                          k % 3 == 0 ? std::nullopt : std::optional(*v.effortCurve[least] * 3), 2000};
      group.variants.push_back(summary.variants.size());
      summary.variants.push_back(std::move(v));
    }
    group.baseline = group.variants[plan.baselineAt];
    group.equalEvaluations = 20 * static_cast<std::uint64_t>(plan.generations);
    if (plan.references) {
      group.references.push_back(summary.references.size());
      ReferenceFigure figure;
      figure.label = "published, " + group.name;
      figure.population = 50;
      figure.generations = plan.generations;
      figure.runs = 100;
      figure.rate = 0.2 + 0.1 * static_cast<double>(g);
      summary.references.push_back(figure);
    }
    summary.groups.push_back(std::move(group));
  }
  summary.baseline = summary.groups.front().baseline;
  for (const VariantGroup& group : summary.groups)
    for (const std::size_t i : group.variants)
      if (i != group.baseline) summary.comparisons.push_back({i, {}});
  return summary;
}

}  // namespace gep::lab::test_study
