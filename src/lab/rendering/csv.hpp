// The summary's tables as comma-separated values, each with one header line.
//
// The per-generation table: solved_low and solved_high bound the solved share
// (95% Wilson). A sweep of several variants gets it with a first column
// `variant`, and two more tables: one row per variant (its settings, figures
// and computational effort) and one row per comparison with the baseline.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "lab/analysis/generation_table.hpp"
#include "lab/analysis/summary_variants.hpp"

namespace gep::lab {

void WriteGenerationCsv(std::span<const GenerationRow> table, std::ostream& out);

// variant,generation,runs,mean,...: the rows of every variant, in variant order.
void WriteVariantGenerationCsv(const VariantsSummary& summary, std::ostream& out);
// variant,<every setting>,baseline,executions,total_runs,successful_runs,success_rate,success_low,success_high,
// first_success_mean,first_success_median,effort,effort_generation,effort_runs,effort_at_budget_end,
// cpu_seconds_median,cpu_executions (the median over the cpu_executions that record it),group,effort_low,
// effort_high,equal_evaluations,success_at_equal_evaluations,distinct_forms; baseline is the variant's group's
void WriteVariantCsv(const VariantsSummary& summary, std::ostream& out);
// variant,baseline,successful_runs,total_runs,baseline_successful_runs,baseline_total_runs,difference,
// difference_low,difference_high,z,p_value,group; each against its group's baseline. A study with a
// density variant adds u,u_z,u_p_value,shift: the comparison by rank, empty where either is scored on cases
void WriteComparisonCsv(const VariantsSummary& summary, std::ostream& out);

inline constexpr std::string_view kVariantsTable = "variants";
inline constexpr std::string_view kComparisonsTable = "comparisons";

// The file beside the per-generation table that holds another table:
// "study.csv" -> "study-variants.csv"; a name without ".csv" gets it appended.
std::string VariantCsvName(const std::string& name, std::string_view table);

}  // namespace gep::lab
