#include "lab/rendering/csv.hpp"

#include <cstdio>
#include <optional>

#include "base/target_rule.hpp"
#include "lab/analysis/density_summary.hpp"

namespace gep::lab {
namespace {

std::string Number(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Row(const GenerationRow& row) {
  char line[256];
  std::snprintf(line, sizeof line, "%d,%llu,%.4f,%.2f,%.2f,%.2f,%d,%.4f,%.4f,%.4f\n", row.generation,
                static_cast<unsigned long long>(row.runs), row.mean, row.q1, row.median, row.q3, row.max,
                row.solvedShare, row.solvedInterval.low, row.solvedInterval.high);
  return line;
}

// Names of variants hold letters, digits, '=' and blanks; quoted all the same
// should a setting ever allow a comma or a quote.
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// "inf" for a bound beyond what the resamples reached, as the effort column has it.
std::string EffortBound(const std::optional<std::uint64_t>& bound) { return bound ? std::to_string(*bound) : "inf"; }

// Present only in a study with a density variant, empty for the others.
constexpr const char* kDensityColumns =
    ",density_best,density_best_classified,density_best_rows,density_best_low,density_best_high,density_best_rule,"
    "density_best_seed,density_best_run,density_best_expression,density_median,density_median_low,"
    "density_median_high,density_median_rank,density_median_coverage,density_mean,runs_above_70,share_above_70,"
    "share_above_70_low,share_above_70_high,runs_above_80,share_above_80,share_above_80_low,share_above_80_high";
constexpr std::size_t kDensityFields = 23;

std::string DensityFields(const std::optional<DensitySummary>& density) {
  if (!density) return std::string(kDensityFields, ',');
  const DensitySummary& d = *density;
  const ShareFigures& f = d.figures;
  std::string text = ',' + Number("%.6f", d.best.rule.Share()) + ',' + std::to_string(d.best.rule.classified) + ',' +
                     std::to_string(d.best.rule.rows) + ',' + Number("%.6f", d.bestInterval.low) + ',' +
                     Number("%.6f", d.bestInterval.high) + ',' + RuleHex(d.best.rule.rule) + ',' +
                     std::to_string(d.best.seed) + ',' + std::to_string(d.best.run) + ',' +
                     (d.best.lastBest ? Field(d.best.lastBest->expression) : "") + ',' + Number("%.6f", f.median) +
                     ',' + Number("%.6f", f.medianInterval.bounds.low) + ',' +
                     Number("%.6f", f.medianInterval.bounds.high) + ',' + std::to_string(f.medianInterval.rank) + ',' +
                     Number("%.6f", f.medianInterval.coverage) + ',' + Number("%.6f", f.mean);
  for (const Proportion& above : f.above)
    text += ',' + std::to_string(above.successes) + ',' + Number("%.6f", above.rate) + ',' +
            Number("%.6f", above.interval.low) + ',' + Number("%.6f", above.interval.high);
  return text;
}

constexpr const char* kRankColumns = ",u,u_z,u_p_value,shift";

std::string RankFields(const std::optional<RankComparison>& ranks) {
  if (!ranks) return ",,,,";
  return ',' + Number("%.1f", ranks->u) + ',' + Number("%.6f", ranks->z) + ',' + Number("%.6g", ranks->pValue) + ',' +
         Number("%.6f", ranks->shift);
}

constexpr const char* kGenerationHeader = "generation,runs,mean,q1,median,q3,max,solved_share,solved_low,solved_high";

}  // namespace

void WriteGenerationCsv(std::span<const GenerationRow> table, std::ostream& out) {
  out << kGenerationHeader << '\n';
  for (const GenerationRow& row : table) out << Row(row);
}

void WriteVariantGenerationCsv(const VariantsSummary& summary, std::ostream& out) {
  out << "variant," << kGenerationHeader << '\n';
  for (const VariantSummary& variant : summary.variants)
    for (const GenerationRow& row : variant.generations) out << Field(variant.name) << ',' << Row(row);
}

void WriteVariantCsv(const VariantsSummary& summary, std::ostream& out) {
  out << "variant";
  for (const Setting& setting : kSettings) out << ',' << setting.name;
  out << ",baseline,executions,total_runs,successful_runs,success_rate,success_low,success_high,"
         "first_success_mean,first_success_median,effort,effort_generation,effort_runs,effort_at_budget_end,"
         "cpu_seconds_median,cpu_executions,group,effort_low,effort_high,equal_evaluations,"
         "success_at_equal_evaluations,distinct_forms";
  const bool density = HasDensityVariants(summary);
  out << (density ? kDensityColumns : "") << '\n';
  for (std::size_t i = 0; i < summary.variants.size(); ++i) {
    const VariantSummary& v = summary.variants[i];
    const Summary& s = v.summary;
    out << Field(v.name);
    for (const Setting& setting : kSettings) out << ',' << Field(SettingText(v.settings, setting));
    const VariantGroup& group = summary.groups[v.group];
    out << ',' << (i == group.baseline ? "true" : "false") << ',' << s.executions << ',' << s.runs << ','
        << s.successfulRuns << ',' << Number("%.6f", s.pooledRate) << ',' << Number("%.6f", s.pooledInterval.low) << ','
        << Number("%.6f", s.pooledInterval.high) << ','
        << (s.meanFirstSuccess ? Number("%.4f", *s.meanFirstSuccess) : "") << ','
        << (s.medianFirstSuccess ? Number("%.1f", *s.medianFirstSuccess) : "") << ',' << FormatEffort(v.effort) << ','
        << (v.effort.generation ? std::to_string(*v.effort.generation) : "") << ','
        << (v.effort.runsNeeded ? std::to_string(*v.effort.runsNeeded) : "") << ','
        << (v.effort.atBudgetEnd ? "true" : "false") << ','
        << (s.medianCpuSeconds ? Number("%.3f", *s.medianCpuSeconds) : "") << ',' << s.executionsWithCpu << ','
        << Field(group.name) << ',' << EffortBound(v.effortInterval.low) << ',' << EffortBound(v.effortInterval.high)
        << ',' << group.equalEvaluations << ','
        << (v.atEqualEvaluations ? Number("%.6f", v.atEqualEvaluations->rate) : "") << ','
        << (v.simplestForms.empty() ? "" : std::to_string(v.simplestForms.size()))
        << (density ? DensityFields(v.density) : "") << '\n';
  }
}

void WriteComparisonCsv(const VariantsSummary& summary, std::ostream& out) {
  out << "variant,baseline,successful_runs,total_runs,baseline_successful_runs,baseline_total_runs,difference,"
         "difference_low,difference_high,z,p_value,group";
  const bool density = HasDensityVariants(summary);
  out << (density ? kRankColumns : "") << '\n';
  for (const VariantComparison& c : summary.comparisons) {
    const VariantSummary& v = summary.variants[c.variant];
    const VariantGroup& group = summary.groups[v.group];
    const Summary& s = v.summary;
    const Summary& base = summary.variants[group.baseline].summary;
    out << Field(v.name) << ',' << Field(summary.variants[group.baseline].name) << ',' << s.successfulRuns << ','
        << s.runs << ',' << base.successfulRuns << ',' << base.runs << ',' << Number("%.6f", c.rates.difference) << ','
        << Number("%.6f", c.rates.interval.low) << ',' << Number("%.6f", c.rates.interval.high) << ','
        << Number("%.6f", c.rates.z) << ',' << Number("%.6g", c.rates.pValue) << ',' << Field(group.name)
        << (density ? RankFields(c.shares) : "") << '\n';
  }
}

std::string VariantCsvName(const std::string& name, std::string_view table) {
  const std::string stem = name.ends_with(".csv") ? name.substr(0, name.size() - 4) : name;
  return stem + "-" + std::string(table) + ".csv";
}

}  // namespace gep::lab
