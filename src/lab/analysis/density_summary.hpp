// How summary and report write the figures of density variants: a single
// variant's lines, a group's table and notes, the comparisons by rank, and
// the published figures set beside them.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "lab/analysis/summary_variants.hpp"

namespace gep::lab {

struct DensityLine {
  std::string label;
  std::string value;
};

bool HasDensityVariants(const VariantsSummary& summary);

// How the shares were measured, the best share and its rule, its expression,
// the median, the mean, the runs above each mark; `variant.density` is set.
std::vector<DensityLine> DensityLines(const VariantSummary& variant);
// The published figures, stated as outside the study.
DensityLine PublishedLine();

// A single density variant: its counts and success rate, the lines above, the
// published figures, the rules its runs ended on, provenance and settings.
void WriteDensityVariant(const VariantSummary& variant, std::ostream& out);

// What the density columns hold, once per summary of variants.
std::string DensityColumnsNote();
std::string DensityTableHeading();
// The density variants of a group, one row each, then the published figures
// (the last kPublishedShares.size() rows); only the header when it has none.
Rows DensityRows(const VariantsSummary& summary, std::size_t group);
// Below the table: each variant's best rule with its expression, and what the
// marks in the table mean.
std::vector<std::string> DensityNotes(const VariantsSummary& summary, std::size_t group);
// The same over every group, the published rows once at the end.
Rows DensityRows(const VariantsSummary& summary);
std::vector<std::string> DensityNotes(const VariantsSummary& summary);

// The group's comparisons by rank, and what they test and why.
Rows ShareComparisonRows(const VariantsSummary& summary, std::size_t group);
std::string ShareComparisonsHeading(const VariantsSummary& summary, std::size_t group);

}  // namespace gep::lab
