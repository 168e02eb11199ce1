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
#include <vector>

#include "base/shape.hpp"
#include "lab/analysis/generation_table.hpp"
#include "lab/analysis/summary.hpp"
#include "lab/analysis/variant_statistics.hpp"
#include "lab/records/execution_record.hpp"
#include "lab/records/seed_coverage.hpp"

namespace gep::lab {

struct VariantTally {
  SummaryTally tally;
  GenerationTally generations;  // filled only when a table or chart is asked for
  SeedCoverage seeds;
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
  std::vector<GenerationRow> generations;  // empty unless tallied
};

struct VariantComparison {
  std::size_t variant = 0;  // index into VariantsSummary::variants
  RateComparison rates;     // the variant (1) against the baseline (2)
};

struct VariantsSummary {
  std::vector<VariantSummary> variants;  // in the order of their settings
  std::size_t baseline = 0;
  std::vector<VariantComparison> comparisons;  // every variant but the baseline, in order
  // The one setting whose value differs between the variants, when exactly one does.
  std::optional<std::string> varied;
  // Settings every variant shares, not classic, that the names leave out.
  std::string shared;
  // Why differences between the variants are not of the varied settings alone.
  std::optional<std::string> confounding;
};

// Throws LabError when a variant holds no run, or a first success lies beyond
// its generations.
VariantsSummary SummariseVariants(const VariantTallies& tallies);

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
// same: rows of cells, the header first.
using Rows = std::vector<std::vector<std::string>>;
Rows VariantRows(const VariantsSummary& summary);
Rows ComparisonRows(const VariantsSummary& summary);
std::string ComparisonsHeading(const VariantsSummary& summary);
std::string MultipleComparisonsCaution(const VariantsSummary& summary);
// The "at generation" column marks an effort at the end of the generations
// run (ComputationalEffort::atBudgetEnd) with kAtBudgetEnd; the note says why.
inline constexpr std::string_view kAtBudgetEnd = "*";
bool AnyAtBudgetEnd(const VariantsSummary& summary);
std::string AtBudgetEndNote();

}  // namespace gep::lab
