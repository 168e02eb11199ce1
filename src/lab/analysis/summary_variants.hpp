// The summary of a sweep that ran several variants: its records grouped by
// their settings, each group tallied as one summary is, then every variant
// compared with the baseline. Memory grows with the variants, not with the
// executions.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/shape.hpp"
#include "lab/analysis/density_figures.hpp"
#include "lab/analysis/effort_interval.hpp"
#include "lab/analysis/generation_table.hpp"
#include "lab/analysis/rank_comparison.hpp"
#include "lab/analysis/reference_figures.hpp"
#include "lab/analysis/simplest_form.hpp"
#include "lab/analysis/summary.hpp"
#include "lab/analysis/variant_statistics.hpp"
#include "lab/records/execution_record.hpp"
#include "lab/records/seed_coverage.hpp"

namespace gep::lab {

struct VariantTally {
  SummaryTally tally;
  // The rules of the best individuals of the runs' last generations, from
  // records that carry them (most frequent first once summarised).
  std::map<Rule, std::uint64_t> lastBestRules;
  GenerationTally generations;  // filled only when a table or chart is asked for
  SeedCoverage seeds;
  DensityTally density;  // with density fitness: the runs' best rules
};

// Ordered by the settings, so that the order of the variants does not depend
// on the order in which files or shards are listed.
using VariantTallies = std::map<Shape, VariantTally>;

// The settings a record ran with; a record that names none ran the classic ones.
const Shape& SettingsOf(const ExecutionRecord& record);

struct VariantSummary {
  Shape settings;
  std::string name;  // as VariantNames names it
  Summary summary;
  std::vector<CumulativeSuccess> curve;  // P(g) for g = 0..generations-1
  ComputationalEffort effort;
  std::vector<GenerationRow> generations;                 // empty unless tallied
  std::size_t group = 0;                                  // index into VariantsSummary::groups
  EffortInterval effortInterval;                          // 95% bootstrap
  std::vector<std::optional<std::uint64_t>> effortCurve;  // E(g), one per generation; none where P is 0
  std::optional<Proportion> atEqualEvaluations;           // P at its group's equalEvaluations
  // The simplest forms of the rules its runs ended on, most runs first; empty
  // when its records carry no run's best.
  std::vector<std::pair<SimplestForm, std::uint64_t>> simplestForms;
  // With density fitness, the shares of the runs' best rules, which stand in
  // for the success figures that mean little there.
  std::optional<DensitySummary> density;
};

// The variants compared among themselves: all of them, or those of one value
// of the --group-by setting.
struct VariantGroup {
  std::string name;                     // "target=parity6"; "" without --group-by
  std::vector<std::size_t> variants;    // indices into VariantsSummary::variants, in order
  std::size_t baseline = 0;             // index into VariantsSummary::variants, one of `variants`
  std::uint64_t equalEvaluations = 0;   // the least budget, population x generations, of the group
  std::vector<std::size_t> references;  // indices into VariantsSummary::references of the group's target
};

struct VariantComparison {
  std::size_t variant = 0;  // index into VariantsSummary::variants
  RateComparison rates;     // the variant (1) against the baseline (2)
  // Both of density fitness: their runs' best-rule shares by rank.
  std::optional<RankComparison> shares{};
};

struct VariantsSummary {
  std::vector<VariantSummary> variants;      // in the order of their settings; grouped, group by group
  std::size_t baseline = 0;                  // of the first group
  std::vector<VariantGroup> groups;          // one without --group-by
  std::optional<std::string> groupBy;        // the setting that splits the groups
  std::optional<std::string> baselineGiven;  // --baseline's "NAME=VALUE ...", when given
  // Every variant but its group's baseline, against that baseline, in order.
  std::vector<VariantComparison> comparisons;
  std::vector<ReferenceFigure> references;  // from --reference, in the file's order
  // The one setting whose value differs between the variants, when exactly one does.
  std::optional<std::string> varied;
  // Settings every variant shares, not classic, that the names leave out.
  std::string shared;
  // Why differences between the variants are not of the varied settings alone.
  std::optional<std::string> confounding;
};

// How the figures are to be arranged: --group-by, --baseline and --reference.
struct SummaryDesign {
  std::optional<std::string> groupBy;  // a setting's name
  // "NAME=VALUE ...": in each group, the one variant of those values; else
  // each group's default (BaselineRule).
  std::optional<std::string> baseline;
  std::vector<ReferenceFigure> references;
};

// Throws LabError when a variant holds no run, or a first success lies beyond
// its generations, or the design names a setting or baseline that is not there.
VariantsSummary SummariseVariants(const VariantTallies& tallies, const SummaryDesign& design = {});

// Tallies the rules of the runs' last bests of a record that carries them,
// and with density fitness the shares of their best rules.
void AddRunRules(VariantTally& tally, const ExecutionRecord& record);

// A sweep of the classic settings alone is summarised as one sweep; any other
// is summarised per variant.
bool ShowsVariants(const VariantsSummary& summary);

// The figures of a single variant, its computational effort among them, then
// its settings when they are not the classic ones.
void WriteSingleVariant(const VariantSummary& variant, std::ostream& out);

// The figures of two or more variants: totals, one row per variant, the
// comparisons with the baseline and a caution about testing many of them.
void WriteVariantsSummary(const Summary& whole, const VariantsSummary& summary, std::ostream& out);

// The tables and notes of WriteVariantsSummary, for the report to show the
// same: rows of cells, the header first. The variants' and the comparisons'
// tables leave out the variants of density fitness and the comparisons by
// rank, which the density tables hold (density_summary.hpp).
using Rows = std::vector<std::vector<std::string>>;
Rows VariantRows(const VariantsSummary& summary);
Rows ComparisonRows(const VariantsSummary& summary);
std::string ComparisonsHeading(const VariantsSummary& summary);
std::string MultipleComparisonsCaution(const VariantsSummary& summary);
// The same of one group: its variants, then the reference figures of its
// target, labelled as not of this study; its comparisons with its baseline.
Rows VariantRows(const VariantsSummary& summary, std::size_t group);
Rows ComparisonRows(const VariantsSummary& summary, std::size_t group);
std::string ComparisonsHeading(const VariantsSummary& summary, std::size_t group);
// As the tables write them: a difference of two rates in percentage points
// ("+4.12"), a p-value ("0.0038", a small one with its exponent, "8.4e-61"),
// and a variant's median CPU time per execution ("-" when none recorded).
std::string DifferenceInPoints(double value);
std::string PValueText(double p);
std::string MedianCpuText(const Summary& s);
// How the default baseline of a group is chosen, in one line.
std::string BaselineRule();
// The "at generation" column marks an effort at the end of the generations
// run (ComputationalEffort::atBudgetEnd) with kAtBudgetEnd; the note says why.
inline constexpr std::string_view kAtBudgetEnd = "*";
bool AnyAtBudgetEnd(const VariantsSummary& summary);
std::string AtBudgetEndNote();

}  // namespace gep::lab
