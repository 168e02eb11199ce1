// The colour and dash pattern of each variant, the same in every chart of a
// study: the classic variant always in kClassicColour, the others in the
// order of their settings through colours that stay apart for colour-blind
// readers, then again with dashes.
#pragma once

#include <string>
#include <vector>

#include "lab/analysis/summary_variants.hpp"

namespace gep::lab {

struct Look {
  std::string colour;  // "#rrggbb"
  std::string dash;    // a stroke-dasharray, or empty for a solid line
};

inline constexpr const char* kClassicColour = "#0072b2";

// One per variant, in the order of summary.variants.
std::vector<Look> VariantLooks(const VariantsSummary& summary);

// `colour` mixed with white: share 0 leaves it, 1 gives white.
std::string Tint(const std::string& colour, double share);

}  // namespace gep::lab
