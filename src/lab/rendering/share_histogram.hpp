// The runs' best-rule shares of every density variant as histograms, one
// panel each on a shared share axis and a shared count axis, in bins of two
// points of share from 40% to 90% (wider when a share lies outside), each in
// its variant's colour with its median marked; the published figures as
// dashed vertical lines through every panel, labelled as not of this study.
// Plain SVG 1.1.
#pragma once

#include <ostream>

#include "lab/analysis/summary_variants.hpp"

namespace gep::lab {

inline constexpr double kShareBin = 0.02;

// The bins the chart draws: from `low` in steps of kShareBin, `bins` of them.
struct ShareBins {
  double low = 0.40;
  int bins = 25;
  int BinOf(double share) const;  // the last bin holds its upper edge
};
ShareBins BinsOf(const VariantsSummary& summary);

// Draws the variants that have density figures; none is an empty chart.
void WriteShareHistogramSvg(const VariantsSummary& summary, std::ostream& out);

}  // namespace gep::lab
