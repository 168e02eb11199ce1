// The reproduction operators as the settings see them, in the order a
// generation applies them after selection: each reads a count of its
// kSettings, which a rate setting may set. The functions are the rows of
// kOperators in reproduction/operators.hpp, in this same order, which checks
// that the two lists agree. How to add an operator: docs/architecture.md.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "base/shape.hpp"

namespace gep {

struct OperatorSettings {
  std::string_view name;
  const Setting* count;  // how many individuals, positions or pairs' members it acts on
  const Setting* rate;   // the rate that sets the count when given
  // For an operator that acts on whole genes, what it does, as the refusal of
  // one gene says it: with one gene it could only leave the chromosome as it
  // is. Empty for the others.
  std::string_view wholeGenes = {};
};

inline constexpr std::array<OperatorSettings, 7> kOperatorSettings = {{
    {.name = "root transposition", .count = SettingNamed("root_transpositions"), .rate = SettingNamed("root_rate")},
    {.name = "insertion-sequence transposition",
     .count = SettingNamed("is_transpositions"),
     .rate = SettingNamed("is_rate")},
    {.name = "gene transposition",
     .count = SettingNamed("gene_transpositions"),
     .rate = SettingNamed("gene_transposition_rate"),
     .wholeGenes = "moves a gene other than the first"},
    {.name = "point mutation", .count = SettingNamed("mutations"), .rate = SettingNamed("mutation_rate")},
    {.name = "one-point recombination",
     .count = SettingNamed("recombinations"),
     .rate = SettingNamed("recombination_rate")},
    {.name = "two-point recombination",
     .count = SettingNamed("two_point_recombinations"),
     .rate = SettingNamed("two_point_recombination_rate")},
    {.name = "gene recombination",
     .count = SettingNamed("gene_recombinations"),
     .rate = SettingNamed("gene_recombination_rate"),
     .wholeGenes = "exchanges whole genes between chromosomes"},
}};

// The row whose count this is, or null.
constexpr const OperatorSettings* OperatorCounting(const Setting& count) {
  for (const OperatorSettings& op : kOperatorSettings)
    if (op.count == &count) return &op;
  return nullptr;
}

namespace operator_detail {
// Every row names a count and the rate that sets that count, no two rows the
// same, and every rate of kSettings belongs to a row: the counts a rate sets
// are the operators'.
constexpr bool RowsJoinTheSettings() {
  std::size_t rates = 0;
  for (const Setting& setting : kSettings) rates += setting.kind == SettingKind::kRate ? 1 : 0;
  if (rates != kOperatorSettings.size()) return false;
  for (std::size_t i = 0; i < kOperatorSettings.size(); ++i) {
    const OperatorSettings& op = kOperatorSettings[i];
    if (op.count->kind != SettingKind::kCount || op.rate->kind != SettingKind::kRate ||
        op.rate->count != op.count->count)
      return false;
    for (std::size_t j = 0; j < i; ++j)
      if (kOperatorSettings[j].name == op.name || kOperatorSettings[j].count == op.count) return false;
  }
  return true;
}
}  // namespace operator_detail
static_assert(operator_detail::RowsJoinTheSettings());

}  // namespace gep
