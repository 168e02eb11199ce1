// How `automaton` writes a measured rule: two lines of text, a CSV row and a
// JSON line, all from the same counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/target_rule.hpp"
#include "fitness/density_rows.hpp"
#include "fitness/row_outcome.hpp"
#include "lab/running/density_measurement.hpp"

namespace gep::lab {

struct MeasuredRule {
  std::string label;
  Rule rule;
  OutcomeCounts counts;
};

std::string_view DensityName(Density density);
std::optional<Density> DensityNamed(std::string_view name);

// "149 cells, 298 steps at most, binomial density, 10,000 rows of seed 1".
std::string DensitySettingsLine(const DensitySettings& settings);

// "gkl: 8,161 of 10,000 rows classified, 81.61% [80.84%, 82.35%] (95% Wilson)"
// and "  wrong and uniform 1,512 · cycling 0 · unsettled 327", each with its line end.
std::string MeasuredRuleText(const MeasuredRule& measured);

inline constexpr std::string_view kDensityCsvHeader =
    "rule,hex,cells,steps,rows,density,seed,correct,share,share_low,share_high,wrong_uniform,cycling,unsettled";

// One row under kDensityCsvHeader, and the same fields as one JSON object;
// each with its line end.
std::string DensityCsvRow(const MeasuredRule& measured, const DensitySettings& settings);
std::string DensityJsonLine(const MeasuredRule& measured, const DensitySettings& settings);

}  // namespace gep::lab
