#include "lab/analysis/summary_variants.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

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

std::optional<std::string> TheOneVariedSetting(const std::vector<VariantSummary>& variants) {
  std::optional<std::string> varied;
  for (const Setting& setting : kSettings) {
    const std::string first = SettingText(variants.front().settings, setting);
    const bool differs = std::any_of(variants.begin(), variants.end(), [&](const VariantSummary& v) {
      return SettingText(v.settings, setting) != first;
    });
    if (!differs) continue;
    if (varied) return std::nullopt;
    varied = std::string(setting.name);
  }
  return varied;
}

std::string EffortText(const ComputationalEffort& effort) {
  if (!effort.effort) return "inf, no run succeeded";
  return FormatEffort(effort) + " individuals, reached at generation " + std::to_string(*effort.generation) + " (" +
         std::to_string(*effort.runsNeeded) + (*effort.runsNeeded == 1 ? " run)" : " runs)");
}

}  // namespace

const Shape& SettingsOf(const ExecutionRecord& record) {
  static const Shape classic;
  return record.settings ? *record.settings : classic;
}

VariantsSummary SummariseVariants(const VariantTallies& tallies) {
  if (tallies.empty()) throw LabError("the sweep files hold no run");
  VariantsSummary result;
  std::vector<Shape> settings;
  for (const auto& [shape, tally] : tallies) {
    VariantSummary v;
    v.settings = shape;
    v.name = DescribeSettings(shape);
    try {
      v.summary = Summarise(tally.tally, tally.seeds);
      v.curve = CumulativeSuccessCurve(tally.tally.firstSuccessAt, tally.tally.runs, shape.generations);
    } catch (const LabError& error) {
      throw LabError("variant " + v.name + ": " + error.what());
    }
    v.effort = MinimumEffort(v.curve, shape.population);
    if (!tally.generations.fitness.empty()) v.generations = GenerationTable(tally.generations);
    result.variants.push_back(std::move(v));
    settings.push_back(shape);
  }
  result.baseline = BaselineIndex(settings);
  const Summary& base = result.variants[result.baseline].summary;
  for (std::size_t i = 0; i < result.variants.size(); ++i) {
    if (i == result.baseline) continue;
    const Summary& s = result.variants[i].summary;
    result.comparisons.push_back({i, CompareRates(s.successfulRuns, s.runs, base.successfulRuns, base.runs)});
  }
  result.varied = TheOneVariedSetting(result.variants);
  return result;
}

bool ShowsVariants(const VariantsSummary& summary) {
  return summary.variants.size() > 1 || !IsClassic(summary.variants.front().settings);
}

void WriteSingleVariant(const VariantSummary& variant, std::ostream& out) {
  out << "Settings: " << variant.name << '\n';
  out << "Computational effort: " << EffortText(variant.effort) << '\n';
}

void WriteVariantsSummary(const Summary& whole, const VariantsSummary& summary, std::ostream& out) {
  // Of the whole sweep only what means something across variants: a rate
  // pooled over different settings would not.
  out << "Executions: " << whole.executions << '\n';
  out << "Runs: " << whole.runs << '\n';
  out << "Variants: " << summary.variants.size() << ", in the order of their settings; the baseline is "
      << summary.variants[summary.baseline].name << '\n';
  WriteProvenance(whole, out);
  out << '\n';
  std::vector<std::vector<std::string>> rows = {{"variant", "executions", "runs", "successful", "rate",
                                                 "95% Wilson", "first success mean", "median", "effort",
                                                 "at generation", "seeds"}};
  for (const VariantSummary& v : summary.variants) {
    const Summary& s = v.summary;
    rows.push_back({v.name, std::to_string(s.executions), std::to_string(s.runs), std::to_string(s.successfulRuns),
                    Fixed(s.pooledRate, 4), Fixed(s.pooledInterval.low, 4) + " to " + Fixed(s.pooledInterval.high, 4),
                    s.meanFirstSuccess ? Fixed(*s.meanFirstSuccess, 2) : "-",
                    s.medianFirstSuccess ? Fixed(*s.medianFirstSuccess, 1) : "-", FormatEffort(v.effort),
                    v.effort.generation ? std::to_string(*v.effort.generation) : "-", DescribeSpans(s.seeds, 4)});
  }
  WriteTable(rows, true, out);

  out << "\nEach variant against the baseline " << summary.variants[summary.baseline].name
      << ": difference of the success rates with its 95% Newcombe hybrid interval, and the p-value of the "
         "two-sided pooled two-proportion test\n";
  rows = {{"variant", "difference", "95% interval", "p-value"}};
  for (const VariantComparison& c : summary.comparisons)
    rows.push_back({summary.variants[c.variant].name, Signed(c.rates.difference),
                    Signed(c.rates.interval.low) + " to " + Signed(c.rates.interval.high), PValue(c.rates.pValue)});
  WriteTable(rows, false, out);
  const std::size_t tests = summary.comparisons.size();
  out << "Caution: " << tests << (tests == 1 ? " comparison" : " comparisons")
      << " with one baseline; at the 5% level one comparison in twenty shows a \"significant\" difference by "
         "chance alone. Read the intervals, not only the p-values.\n";
}

}  // namespace gep::lab
