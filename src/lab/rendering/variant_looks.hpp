// The colour, dash pattern and marker of each variant, the same in every
// chart of a study: the classic variant always in kClassicColour, the others
// in the order of their settings through colours that stay apart for
// colour-blind readers; past those, again with a dash pattern and a marker
// shape on the curve, so that no two variants of a study look alike.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "lab/analysis/summary_variants.hpp"

namespace gep::lab {

enum class Marker { kNone, kCircle, kSquare, kTriangle, kTriangleDown, kCross };

struct Look {
  std::string colour;  // "#rrggbb"
  std::string dash;    // a stroke-dasharray, or empty for a solid line
  Marker marker = Marker::kNone;

  friend bool operator==(const Look&, const Look&) = default;
};

inline constexpr const char* kClassicColour = "#0072b2";

// How many variants besides the classic get looks of their own; past that
// they repeat.
std::size_t DistinctLooks();

// The look of the n-th variant that is not the classic one.
Look NthLook(std::size_t n);

// One per variant, in the order of summary.variants.
std::vector<Look> VariantLooks(const VariantsSummary& summary);

// `colour` mixed with white: share 0 leaves it, 1 gives white.
std::string Tint(const std::string& colour, double share);

// The marker drawn centred at (x, y), `size` pixels across, as an SVG
// element; "" for Marker::kNone.
std::string MarkerSvg(Marker marker, double x, double y, double size, const std::string& colour);

// The look's markers on a curve through `points`: a few, evenly along it,
// shifted by `phase` (0 to 1) so that overlaid curves do not put theirs in
// one place; "" for a look without a marker.
std::string MarkersAlong(std::span<const std::array<double, 2>> points, const Look& look, double phase);

}  // namespace gep::lab
