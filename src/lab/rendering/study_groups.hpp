// The groups of a study as its charts draw them: each group's variants
// together under a heading that names the group and its baseline. A summary
// without groups is one group of every variant.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "lab/analysis/summary_variants.hpp"
#include "lab/rendering/panel_grid.hpp"

namespace gep::lab {

std::vector<VariantGroup> GroupsOf(const VariantsSummary& summary);

// The baseline of the group variant i belongs to.
std::size_t BaselineOf(const VariantsSummary& summary, std::size_t variant);

// "target=parity6, baseline population=50"; "" for a study of one group.
std::string GroupHeading(const VariantsSummary& summary, const VariantGroup& group);

// The variant's name, "(baseline)" after it for its group's baseline.
std::string PanelTitle(const VariantsSummary& summary, std::size_t variant);

// One grid group per group, headed when there are several.
std::vector<GridGroup> GridGroupsOf(const VariantsSummary& summary);

}  // namespace gep::lab
