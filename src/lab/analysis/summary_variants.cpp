#include "lab/analysis/summary_variants.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

#include "lab/analysis/confounding.hpp"
#include "lab/analysis/density_summary.hpp"
#include "lab/analysis/equal_evaluations.hpp"
#include "lab/analysis/variant_names.hpp"
#include "lab/common/fixed_text.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/records/chromosome_rule.hpp"
#include "lab/settings/baseline.hpp"
#include "lab/settings/settings_codec.hpp"

namespace gep::lab {
namespace {

std::string Range(const Interval& interval) { return Percent(interval.low, 2) + " to " + Percent(interval.high, 2); }

std::string Effort(const std::optional<std::uint64_t>& effort) { return effort ? Thousands(*effort) : "inf"; }

std::string EffortRange(const EffortInterval& interval) {
  if (!interval.low) return "inf";
  return Thousands(*interval.low) + " to " + Effort(interval.high);
}

std::string BootstrapNote(const VariantSummary& v) {
  return "bootstrap of the runs, " + Thousands(static_cast<std::uint64_t>(v.effortInterval.resamples)) + " resamples";
}

std::string FormsCount(std::size_t forms) {
  return Thousands(forms) + (forms == 1 ? " distinct rule" : " distinct rules") + " in the simplest form";
}

constexpr std::string_view kReference = "reference: ";

constexpr std::string_view kComparisonsMethod =
    ": difference of the success rates in percentage points with its 95% Newcombe hybrid interval, and the p-value "
    "of the two-sided pooled two-proportion test";

std::string ReferenceNote() {
  return std::string(kReference) +
         "a figure from outside this study (--reference), not from its records; it enters no comparison.";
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

std::string BaselineLine(const VariantsSummary& summary) {
  return summary.baselineGiven ? "Baseline of each group: the variant of " + *summary.baselineGiven : BaselineRule();
}

std::string ColumnsNote(const VariantsSummary& summary) {
  std::string note = "Effort 95% interval: a bootstrap of the runs, " +
                     Thousands(static_cast<std::uint64_t>(kEffortResamples)) +
                     " resamples. Rate at N evaluations: the share of runs solved within N fitness evaluations, "
                     "population x (generation + 1), N the least budget of the variants compared.";
  if (std::any_of(summary.variants.begin(), summary.variants.end(),
                  [](const VariantSummary& v) { return !v.simplestForms.empty(); }))
    note += " Distinct forms: the rules the runs' last bests compute, each in its simplest form.";
  return note;
}

}  // namespace

// A difference of two rates, in percentage points.
std::string DifferenceInPoints(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%+.2f", value * 100.0);
  return text;
}

// Small p-values keep their magnitude instead of rounding to 0.0000.
std::string PValueText(double p) {
  if (p >= 0.001) return Fixed(p, 4);
  char text[64];
  std::snprintf(text, sizeof text, "%.1e", p);
  return text;
}

// Per execution; with the share of executions it stands for when not all record it.
std::string MedianCpuText(const Summary& s) {
  if (!s.medianCpuSeconds) return "-";
  std::uint64_t records = 0;
  for (const auto& [version, count] : s.versions) records += count;
  return Fixed(*s.medianCpuSeconds, 3) + " s" +
         (s.executionsWithCpu < records
              ? " (" + std::to_string(s.executionsWithCpu) + " of " + std::to_string(records) + ")"
              : "");
}

const Shape& SettingsOf(const ExecutionRecord& record) {
  static const Shape classic;
  return record.settings ? *record.settings : classic;
}

namespace {

// Most runs first; among as many, the shorter form, then by its text, so that
// the same records always list them alike.
bool BeforeForm(const std::pair<SimplestForm, std::uint64_t>& a, const std::pair<SimplestForm, std::uint64_t>& b) {
  if (a.second != b.second) return a.second > b.second;
  if (a.first.literals != b.first.literals) return a.first.literals < b.first.literals;
  return a.first.sum < b.first.sum;
}

// A rule found in many variants' runs is simplified once.
std::vector<std::pair<SimplestForm, std::uint64_t>> FormsOf(const std::map<Rule, std::uint64_t>& rules,
                                                            std::map<Rule, SimplestForm>& cache) {
  std::vector<std::pair<SimplestForm, std::uint64_t>> forms;
  for (const auto& [rule, runs] : rules) {
    auto cached = cache.find(rule);
    if (cached == cache.end()) cached = cache.emplace(rule, SimplestFormOf(rule)).first;
    forms.emplace_back(cached->second, runs);
  }
  std::sort(forms.begin(), forms.end(), BeforeForm);
  return forms;
}

const Setting* GroupSetting(const SummaryDesign& design) {
  if (!design.groupBy) return nullptr;
  try {
    return &SettingNamed(*design.groupBy);
  } catch (const LabError& error) {
    throw LabError("--group-by " + *design.groupBy + ": " + error.text);
  }
}

std::string InGroup(const VariantGroup& group) { return group.name.empty() ? "" : " of the group " + group.name; }

// The one variant of the group with the wanted values.
std::size_t ChosenBaseline(const VariantsSummary& summary, const VariantGroup& group, const WantedValues& wanted) {
  std::vector<std::size_t> matches;
  for (const std::size_t i : group.variants)
    if (HasValues(summary.variants[i].settings, wanted)) matches.push_back(i);
  if (matches.empty()) throw LabError("--baseline '" + wanted.text + "': no variant" + InGroup(group) + " has them");
  if (matches.size() > 1)
    throw LabError("--baseline '" + wanted.text + "': " + std::to_string(matches.size()) + " variants" +
                   InGroup(group) + " have them, " + summary.variants[matches[0]].name + " and " +
                   summary.variants[matches[1]].name + "; name the setting that tells them apart");
  return matches.front();
}

// Outside figures of a target belong beside the variants of that target
// alone: listed only in groups of one target.
void PlaceReferences(VariantsSummary& summary) {
  const Rule& first = summary.variants.front().settings.target;
  const bool oneTarget = std::all_of(summary.variants.begin(), summary.variants.end(),
                                     [&](const VariantSummary& v) { return v.settings.target == first; });
  if (!oneTarget && summary.groupBy != "target") return;
  for (VariantGroup& group : summary.groups) {
    const Rule& target = summary.variants[group.variants.front()].settings.target;
    for (std::size_t r = 0; r < summary.references.size(); ++r)
      if (summary.references[r].target == target) group.references.push_back(r);
  }
}

}  // namespace

VariantsSummary SummariseVariants(const VariantTallies& tallies, const SummaryDesign& design) {
  if (tallies.empty()) throw LabError("the sweep files hold no run");
  const Setting* groupSetting = GroupSetting(design);
  const std::optional<WantedValues> wanted =
      design.baseline ? std::optional(ReadWantedValues(*design.baseline)) : std::nullopt;

  std::vector<Shape> settings;
  std::vector<const VariantTally*> tally;
  for (const auto& entry : tallies) {
    settings.push_back(entry.first);
    tally.push_back(&entry.second);
  }
  const std::vector<std::string> names = VariantNames(settings);
  // Group by group in the order of the setting's values, in settings order within each.
  std::vector<std::size_t> order(settings.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto sameGroup = [&](std::size_t a, std::size_t b) {
    return !groupSetting || CompareSetting(settings[a], settings[b], *groupSetting) == 0;
  };
  if (groupSetting)
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return CompareSetting(settings[a], settings[b], *groupSetting) < 0;
    });

  VariantsSummary result;
  if (groupSetting) result.groupBy = std::string(groupSetting->name);
  if (wanted) result.baselineGiven = wanted->text;
  result.references = design.references;
  std::map<Rule, SimplestForm> forms;
  for (const std::size_t k : order) {
    const Shape& shape = settings[k];
    const VariantTally& t = *tally[k];
    VariantSummary v;
    v.settings = shape;
    v.name = names[k];
    try {
      v.summary = Summarise(t.tally, t.seeds);
      v.curve = CumulativeSuccessCurve(t.tally.firstSuccessAt, t.tally.runs, shape.generations);
    } catch (const LabError& error) {
      throw LabError("variant " + v.name + ": " + error.what());
    }
    v.effort = MinimumEffort(v.curve, shape.population);
    v.effortInterval =
        BootstrapEffortInterval(t.tally.firstSuccessAt, t.tally.runs, shape.generations, shape.population);
    v.effortCurve = EffortByGeneration(v.curve, shape.population, shape.generations);
    v.simplestForms = FormsOf(t.lastBestRules, forms);
    if (shape.fitness == FitnessKind::kDensity) v.density = SummariseDensity(t.density);
    if (!t.generations.fitness.empty()) v.generations = GenerationTable(t.generations);
    const bool newGroup = result.variants.empty() || !sameGroup(k, order[result.variants.size() - 1]);
    if (newGroup) {
      VariantGroup group;
      if (groupSetting) group.name = Assignment(shape, *groupSetting);
      result.groups.push_back(std::move(group));
    }
    v.group = result.groups.size() - 1;
    result.groups.back().variants.push_back(result.variants.size());
    result.variants.push_back(std::move(v));
  }

  for (VariantGroup& group : result.groups) {
    std::vector<Shape> shapes;
    group.equalEvaluations = std::numeric_limits<std::uint64_t>::max();
    for (const std::size_t i : group.variants) {
      const Shape& shape = result.variants[i].settings;
      shapes.push_back(shape);
      group.equalEvaluations = std::min(group.equalEvaluations, EvaluationBudget(shape.population, shape.generations));
    }
    group.baseline = wanted ? ChosenBaseline(result, group, *wanted) : group.variants[BaselineIndex(shapes)];
    for (const std::size_t i : group.variants) {
      VariantSummary& v = result.variants[i];
      v.atEqualEvaluations = SuccessAtEvaluations(v.curve, v.settings.population, group.equalEvaluations);
    }
  }
  result.baseline = result.groups.front().baseline;
  for (std::size_t i = 0; i < result.variants.size(); ++i) {
    const std::size_t baseline = result.groups[result.variants[i].group].baseline;
    if (i == baseline) continue;
    const Summary& s = result.variants[i].summary;
    const Summary& base = result.variants[baseline].summary;
    VariantComparison comparison{i, CompareRates(s.successfulRuns, s.runs, base.successfulRuns, base.runs), {}};
    const std::optional<DensitySummary>& mine = result.variants[i].density;
    const std::optional<DensitySummary>& theirs = result.variants[baseline].density;
    if (mine && theirs) comparison.shares = CompareRanks(mine->shares, theirs->shares);
    result.comparisons.push_back(std::move(comparison));
  }
  PlaceReferences(result);
  const std::vector<const Setting*> varied = VariedSettings(settings);
  if (varied.size() == 1) result.varied = std::string(varied.front()->name);
  result.shared = SharedSettingsLeftOut(settings);
  result.confounding = ConfoundingNote(settings);
  return result;
}

void AddRunRules(VariantTally& tally, const ExecutionRecord& record) {
  const Shape& shape = SettingsOf(record);
  for (const RunRecord& run : record.runs)
    if (run.lastBest) ++tally.lastBestRules[RuleOfChromosome(run.lastBest->chromosome, shape)];
  if (shape.fitness == FitnessKind::kDensity) AddDensityRuns(tally.density, record);
}

bool ShowsVariants(const VariantsSummary& summary) {
  return summary.variants.size() > 1 || !IsClassic(summary.variants.front().settings);
}

void WriteSingleVariant(const VariantSummary& variant, std::ostream& out) {
  if (variant.density) {
    WriteDensityVariant(variant, out);
    return;
  }
  WriteRunFigures(variant.summary, out);
  out << "Computational effort: " << DescribeEffort(variant.effort) << '\n';
  if (variant.effort.effort)
    out << "Effort's 95% interval: " << EffortRange(variant.effortInterval) << " (" << BootstrapNote(variant) << ")\n";
  if (!variant.simplestForms.empty()) {
    if (variant.summary.successfulRuns > 0)
      out << "The solution in its simplest form: " << SimplestFormOf(variant.settings.target).sum << '\n';
    out << "Last bests of the runs: " << FormsCount(variant.simplestForms.size()) << "; the most frequent, of "
        << Thousands(variant.simplestForms.front().second)
        << (variant.simplestForms.front().second == 1 ? " run: " : " runs: ") << variant.simplestForms.front().first.sum
        << '\n';
  }
  WriteProvenance(variant.summary, out);
  if (!IsClassic(variant.settings)) out << "Settings: " << variant.name << '\n';
}

std::string AtBudgetEndNote() {
  return std::string(kAtBudgetEnd) +
         " The effort is least at the end of the generations run, or so near it that one generation more needing one "
         "run fewer would go below it: the minimum may lie beyond the generations run.";
}

std::string BaselineRule() {
  return "Baseline of each group: the variant classic in every setting the group's variants do not share, else the "
         "first in their order; --baseline 'NAME=VALUE ...' names another";
}

Rows VariantRows(const VariantsSummary& summary, std::size_t group) {
  const VariantGroup& g = summary.groups.at(group);
  Rows rows = {{"variant", "executions", "runs", "successful", "rate", "95% Wilson", "first success mean", "median",
                "effort", "effort 95% interval", "at generation",
                "rate at " + Thousands(g.equalEvaluations) + " evaluations", "distinct forms", "median CPU", "seeds"}};
  for (const std::size_t i : g.variants) {
    const VariantSummary& v = summary.variants[i];
    if (v.density) continue;
    const Summary& s = v.summary;
    rows.push_back({v.name, Thousands(s.executions), Thousands(s.runs), Thousands(s.successfulRuns),
                    Percent(s.pooledRate, 2), Range(s.pooledInterval),
                    s.meanFirstSuccess ? Fixed(*s.meanFirstSuccess, 2) : "-",
                    s.medianFirstSuccess ? Fixed(*s.medianFirstSuccess, 1) : "-", Effort(v.effort.effort),
                    EffortRange(v.effortInterval), AtGeneration(v.effort),
                    v.atEqualEvaluations ? Percent(v.atEqualEvaluations->rate, 2) : "-",
                    v.simplestForms.empty() ? "-" : Thousands(v.simplestForms.size()), MedianCpuText(s),
                    DescribeSpans(s.seeds, 4)});
  }
  for (const std::size_t r : g.references) {
    const ReferenceFigure& f = summary.references[r];
    std::vector<std::string> row(rows.front().size(), "-");
    row[0] = std::string(kReference) + f.label;
    row[2] = Thousands(f.runs);
    if (f.successes) row[3] = Thousands(*f.successes);
    row[4] = Percent(f.rate, 2);
    row[5] = Range(f.interval);
    if (f.effort) row[8] = Thousands(*f.effort);
    rows.push_back(std::move(row));
  }
  return rows;
}

Rows VariantRows(const VariantsSummary& summary) {
  Rows rows = VariantRows(summary, 0);
  for (std::size_t g = 1; g < summary.groups.size(); ++g) {
    const Rows more = VariantRows(summary, g);
    rows.insert(rows.end(), more.begin() + 1, more.end());
  }
  return rows;
}

bool AnyAtBudgetEnd(const VariantsSummary& summary) {
  return std::any_of(summary.variants.begin(), summary.variants.end(),
                     [](const VariantSummary& v) { return v.effort.atBudgetEnd; });
}

std::string ComparisonsHeading(const VariantsSummary& summary, std::size_t group) {
  return "Each variant against the baseline " + summary.variants[summary.groups.at(group).baseline].name +
         std::string(kComparisonsMethod);
}

std::string ComparisonsHeading(const VariantsSummary& summary) {
  if (summary.groups.size() == 1) return ComparisonsHeading(summary, 0);
  return "Each variant against the baseline of its group" + std::string(kComparisonsMethod);
}

Rows ComparisonRows(const VariantsSummary& summary, std::size_t group) {
  Rows rows = {{"variant", "difference", "95% interval", "p-value"}};
  for (const VariantComparison& c : summary.comparisons)
    if (summary.variants[c.variant].group == group && !c.shares)
      rows.push_back({summary.variants[c.variant].name, DifferenceInPoints(c.rates.difference),
                      DifferenceInPoints(c.rates.interval.low) + " to " + DifferenceInPoints(c.rates.interval.high),
                      PValueText(c.rates.pValue)});
  return rows;
}

Rows ComparisonRows(const VariantsSummary& summary) {
  Rows rows = ComparisonRows(summary, 0);
  for (std::size_t g = 1; g < summary.groups.size(); ++g) {
    const Rows more = ComparisonRows(summary, g);
    rows.insert(rows.end(), more.begin() + 1, more.end());
  }
  return rows;
}

std::string MultipleComparisonsCaution(const VariantsSummary& summary) {
  const std::size_t tests = summary.comparisons.size();
  const std::size_t baselines = summary.groups.size();
  return "Caution: " + Thousands(tests) + (tests == 1 ? " comparison" : " comparisons") +
         (baselines == 1 ? " with one baseline" : " in all, with " + std::to_string(baselines) + " baselines") +
         "; at the 5% level one comparison in twenty shows a \"significant\" difference by chance alone. Read the "
         "intervals, not only the p-values.";
}

void WriteVariantsSummary(const Summary& whole, const VariantsSummary& summary, std::ostream& out) {
  // Of the whole sweep only what means something across variants: a rate
  // pooled over different settings, or a CPU time over different work, would not.
  out << "Executions: " << Thousands(whole.executions) << '\n';
  out << "Runs: " << Thousands(whole.runs) << '\n';
  if (summary.groupBy)
    out << "Variants: " << summary.variants.size() << ", in " << summary.groups.size()
        << (summary.groups.size() == 1 ? " group" : " groups") << " by " << *summary.groupBy
        << ", each in the order of their settings\n";
  else
    out << "Variants: " << summary.variants.size() << ", in the order of their settings; the baseline is "
        << summary.variants[summary.baseline].name << '\n';
  out << BaselineLine(summary) << '\n';
  WriteBuilds(whole, out);
  if (!summary.shared.empty()) out << "Every variant: " << summary.shared << '\n';
  if (summary.confounding) out << *summary.confounding << '\n';
  // The columns of effort and evaluations are of the variants scored on cases alone.
  if (std::any_of(summary.variants.begin(), summary.variants.end(), [](const VariantSummary& v) { return !v.density; }))
    out << ColumnsNote(summary) << '\n';
  if (HasDensityVariants(summary)) out << DensityColumnsNote() << '\n';
  for (std::size_t g = 0; g < summary.groups.size(); ++g) {
    const VariantGroup& group = summary.groups[g];
    out << '\n';
    if (summary.groupBy)
      out << "Group " << group.name << ": " << group.variants.size()
          << (group.variants.size() == 1 ? " variant" : " variants") << "; the baseline is "
          << summary.variants[group.baseline].name << '\n';
    const Rows variants = VariantRows(summary, g);
    if (variants.size() > 1) {
      WriteTable(variants, true, out);
      if (std::any_of(group.variants.begin(), group.variants.end(),
                      [&](std::size_t i) { return summary.variants[i].effort.atBudgetEnd; }))
        out << AtBudgetEndNote() << '\n';
      if (!group.references.empty()) out << ReferenceNote() << '\n';
    }
    const Rows density = DensityRows(summary, g);
    if (density.size() > 1) {
      if (variants.size() > 1) out << '\n';
      out << DensityTableHeading() << '\n';
      WriteTable(density, true, out);
      for (const std::string& note : DensityNotes(summary, g)) out << note << '\n';
    }
    if (group.variants.size() < 2) continue;
    const Rows rates = ComparisonRows(summary, g);
    if (rates.size() > 1) {
      out << '\n' << ComparisonsHeading(summary, g) << '\n';
      WriteTable(rates, false, out);
    }
    const Rows shares = ShareComparisonRows(summary, g);
    if (shares.size() > 1) {
      out << '\n' << ShareComparisonsHeading(summary, g) << '\n';
      WriteTable(shares, false, out);
    }
  }
  out << MultipleComparisonsCaution(summary) << '\n';
}

}  // namespace gep::lab
