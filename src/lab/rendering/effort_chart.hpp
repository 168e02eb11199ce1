// The computational effort of every variant by generation: E(g), the fitness
// evaluations needed to solve a run with probability 99% by restarting runs
// of g + 1 generations, on a logarithmic scale, one small panel per variant
// in its look, over its group's baseline in grey, grouped as the other
// charts are. E(g) has no value until a run has succeeded: the curve has a
// gap there. At each variant's minimum stands its 95% bootstrap interval as
// a short whisker, reaching the top with an open end when its upper bound is
// infinite. Plain SVG 1.1.
#pragma once

#include <ostream>

#include "lab/analysis/summary_variants.hpp"

namespace gep::lab {

// Whether any variant has an effort to draw: with none, there is no chart.
bool HasEffortCurves(const VariantsSummary& summary);

void WriteEffortSvg(const VariantsSummary& summary, std::ostream& out);

}  // namespace gep::lab
