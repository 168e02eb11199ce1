#include "lab/analysis/summary_variants.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "lab/analysis/confounding.hpp"
#include "lab/analysis/variant_names.hpp"
#include "lab/common/fixed_text.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/settings/baseline.hpp"
#include "lab/settings/settings_codec.hpp"

namespace gep::lab {
namespace {

std::string Signed(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%+.4f", value);
  return text;
}

// Small p-values keep their magnitude instead of rounding to 0.0000.
std::string PValue(double p) {
  if (p >= 0.001) return Fixed(p, 4);
  char text[64];
  std::snprintf(text, sizeof text, "%.1e", p);
  return text;
}

// Columns two blanks apart: the first (the variant's name) to the left, and
// the last too when it is free text; the numbers to the right.
void WriteTable(const std::vector<std::vector<std::string>>& rows, bool textLast, std::ostream& out) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c >= widths.size()) widths.push_back(0);
      widths[c] = std::max(widths[c], row[c].size());
    }
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      const std::string pad(widths[c] - row[c].size(), ' ');
      const bool left = c == 0 || (textLast && c + 1 == row.size());
      if (c != 0) line += "  ";
      line += left ? row[c] + (c + 1 == row.size() ? "" : pad) : pad + row[c];
    }
    out << line << '\n';
  }
}

std::string AtGeneration(const ComputationalEffort& effort) {
  if (!effort.generation) return "-";
  return std::to_string(*effort.generation) + (effort.atBudgetEnd ? std::string(kAtBudgetEnd) : "");
}

// Per execution; with the share of executions it stands for when not all record it.
std::string MedianCpu(const Summary& s) {
  if (!s.medianCpuSeconds) return "-";
  std::uint64_t records = 0;
  for (const auto& [version, count] : s.versions) records += count;
  return Fixed(*s.medianCpuSeconds, 3) + " s" +
         (s.executionsWithCpu < records
              ? " (" + std::to_string(s.executionsWithCpu) + " of " + std::to_string(records) + ")"
              : "");
}

}  // namespace

const Shape& SettingsOf(const ExecutionRecord& record) {
  static const Shape classic;
  return record.settings ? *record.settings : classic;
}

VariantsSummary SummariseVariants(const VariantTallies& tallies, const SummaryDesign& /*design*/) {
  if (tallies.empty()) throw LabError("the sweep files hold no run");
  VariantsSummary result;
  std::vector<Shape> settings;
  for (const auto& entry : tallies) settings.push_back(entry.first);
  const std::vector<std::string> names = VariantNames(settings);
  for (const auto& [shape, tally] : tallies) {
    VariantSummary v;
    v.settings = shape;
    v.name = names[result.variants.size()];
    try {
      v.summary = Summarise(tally.tally, tally.seeds);
      v.curve = CumulativeSuccessCurve(tally.tally.firstSuccessAt, tally.tally.runs, shape.generations);
    } catch (const LabError& error) {
      throw LabError("variant " + v.name + ": " + error.what());
    }
    v.effort = MinimumEffort(v.curve, shape.population);
    if (!tally.generations.fitness.empty()) v.generations = GenerationTable(tally.generations);
    result.variants.push_back(std::move(v));
  }
  result.baseline = BaselineIndex(settings);
  VariantGroup all;
  for (std::size_t i = 0; i < result.variants.size(); ++i) all.variants.push_back(i);
  all.baseline = result.baseline;
  result.groups.push_back(std::move(all));
  const Summary& base = result.variants[result.baseline].summary;
  for (std::size_t i = 0; i < result.variants.size(); ++i) {
    if (i == result.baseline) continue;
    const Summary& s = result.variants[i].summary;
    result.comparisons.push_back({i, CompareRates(s.successfulRuns, s.runs, base.successfulRuns, base.runs)});
  }
  const std::vector<const Setting*> varied = VariedSettings(settings);
  if (varied.size() == 1) result.varied = std::string(varied.front()->name);
  result.shared = SharedSettingsLeftOut(settings);
  result.confounding = ConfoundingNote(settings);
  return result;
}

bool ShowsVariants(const VariantsSummary& summary) {
  return summary.variants.size() > 1 || !IsClassic(summary.variants.front().settings);
}

void WriteSingleVariant(const VariantSummary& variant, std::ostream& out) {
  WriteSummary(variant.summary, out, variant.effort);
  if (!IsClassic(variant.settings)) out << "Settings: " << variant.name << '\n';
}

std::string AtBudgetEndNote() {
  return std::string(kAtBudgetEnd) +
         " The effort is least at the end of the generations run, or so near it that one generation more needing one "
         "run fewer would go below it: the minimum may lie beyond the generations run.";
}

Rows VariantRows(const VariantsSummary& summary) {
  Rows rows = {{"variant", "executions", "runs", "successful", "rate", "95% Wilson", "first success mean", "median",
                "effort", "at generation", "median CPU", "seeds"}};
  for (const VariantSummary& v : summary.variants) {
    const Summary& s = v.summary;
    rows.push_back({v.name, std::to_string(s.executions), std::to_string(s.runs), std::to_string(s.successfulRuns),
                    Fixed(s.pooledRate, 4), Fixed(s.pooledInterval.low, 4) + " to " + Fixed(s.pooledInterval.high, 4),
                    s.meanFirstSuccess ? Fixed(*s.meanFirstSuccess, 2) : "-",
                    s.medianFirstSuccess ? Fixed(*s.medianFirstSuccess, 1) : "-", FormatEffort(v.effort),
                    AtGeneration(v.effort), MedianCpu(s), DescribeSpans(s.seeds, 4)});
  }
  return rows;
}

bool AnyAtBudgetEnd(const VariantsSummary& summary) {
  return std::any_of(summary.variants.begin(), summary.variants.end(),
                     [](const VariantSummary& v) { return v.effort.atBudgetEnd; });
}

std::string ComparisonsHeading(const VariantsSummary& summary) {
  return "Each variant against the baseline " + summary.variants[summary.baseline].name +
         ": difference of the success rates with its 95% Newcombe hybrid interval, and the p-value of the "
         "two-sided pooled two-proportion test";
}

Rows ComparisonRows(const VariantsSummary& summary) {
  Rows rows = {{"variant", "difference", "95% interval", "p-value"}};
  for (const VariantComparison& c : summary.comparisons)
    rows.push_back({summary.variants[c.variant].name, Signed(c.rates.difference),
                    Signed(c.rates.interval.low) + " to " + Signed(c.rates.interval.high), PValue(c.rates.pValue)});
  return rows;
}

std::string MultipleComparisonsCaution(const VariantsSummary& summary) {
  const std::size_t tests = summary.comparisons.size();
  return "Caution: " + std::to_string(tests) + (tests == 1 ? " comparison" : " comparisons") +
         " with one baseline; at the 5% level one comparison in twenty shows a \"significant\" difference by "
         "chance alone. Read the intervals, not only the p-values.";
}

void WriteVariantsSummary(const Summary& whole, const VariantsSummary& summary, std::ostream& out) {
  // Of the whole sweep only what means something across variants: a rate
  // pooled over different settings, or a CPU time over different work, would not.
  out << "Executions: " << whole.executions << '\n';
  out << "Runs: " << whole.runs << '\n';
  out << "Variants: " << summary.variants.size() << ", in the order of their settings; the baseline is "
      << summary.variants[summary.baseline].name << '\n';
  WriteBuilds(whole, out);
  if (!summary.shared.empty()) out << "Every variant: " << summary.shared << '\n';
  if (summary.confounding) out << *summary.confounding << '\n';
  out << '\n';
  WriteTable(VariantRows(summary), true, out);
  if (AnyAtBudgetEnd(summary)) out << AtBudgetEndNote() << '\n';
  out << '\n' << ComparisonsHeading(summary) << '\n';
  WriteTable(ComparisonRows(summary), false, out);
  out << MultipleComparisonsCaution(summary) << '\n';
}

}  // namespace gep::lab
