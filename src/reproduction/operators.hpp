// The reproduction operators in the order a generation applies them, after
// selection: one row per operator, its function compiled for each set of
// fixed lengths. Their settings are the rows of kOperatorSettings
// (base/operator_settings.hpp), where the rules and the lab read them; the
// check below keeps the two lists in the same order. How to add an operator:
// docs/architecture.md.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

#include "base/operator_settings.hpp"
#include "genome/fixed_lengths.hpp"
#include "random/shared_random_source.hpp"
#include "reproduction/gene_recombination.hpp"
#include "reproduction/gene_transposition.hpp"
#include "reproduction/is_transposition.hpp"
#include "reproduction/point_mutation.hpp"
#include "reproduction/recombination.hpp"
#include "reproduction/root_transposition.hpp"
#include "reproduction/two_point_recombination.hpp"

namespace gep {

// Every operator rewrites the population's codes in place, drawing from the
// shared source; a count of 0 draws nothing.
using OperatorFunction = void(SharedRandomSource& random, std::span<Code> codes, const Shape& shape);

struct OperatorRow {
  std::string_view name;  // as its row of kOperatorSettings names it
  OperatorFunction* apply;
};

// The order is the order of the draws: a change of it changes every run.
template <FixedLengths kFixed>
inline constexpr std::array<OperatorRow, kOperatorSettings.size()> kOperators = {{
    {"root transposition", &RootTransposition<kFixed>},
    {"insertion-sequence transposition", &IsTransposition<kFixed>},
    {"gene transposition", &GeneTransposition},
    {"point mutation", &PointMutation<kFixed>},
    {"one-point recombination", &OnePointRecombination<kFixed>},
    {"two-point recombination", &TwoPointRecombination},
    {"gene recombination", &GeneRecombination},
}};

namespace operator_detail {
template <FixedLengths kFixed>
constexpr bool SameOrderAsTheSettings() {
  for (std::size_t i = 0; i < kOperatorSettings.size(); ++i)
    if (kOperators<kFixed>[i].name != kOperatorSettings[i].name) return false;
  return true;
}
}  // namespace operator_detail
static_assert(operator_detail::SameOrderAsTheSettings<kAnyLengths>(),
              "kOperators and kOperatorSettings list the same operators in the same order");

// Every operator in turn. Each row's function is a constant of its compiled
// lengths, so each call is a direct one.
template <FixedLengths kFixed>
void ApplyOperators(SharedRandomSource& random, std::span<Code> codes, const Shape& shape) {
  [&]<std::size_t... kStage>(std::index_sequence<kStage...>) {
    (kOperators<kFixed>[kStage].apply(random, codes, shape), ...);
  }
  (std::make_index_sequence<kOperators<kFixed>.size()>());
}

}  // namespace gep
