#include "lab/rendering/study_groups.hpp"

namespace gep::lab {

std::vector<VariantGroup> GroupsOf(const VariantsSummary& summary) {
  if (!summary.groups.empty()) return summary.groups;
  VariantGroup all;
  for (std::size_t i = 0; i < summary.variants.size(); ++i) all.variants.push_back(i);
  all.baseline = summary.baseline;
  return {all};
}

std::size_t BaselineOf(const VariantsSummary& summary, std::size_t variant) {
  if (summary.groups.empty()) return summary.baseline;
  const std::size_t group = summary.variants[variant].group;
  return group < summary.groups.size() ? summary.groups[group].baseline : summary.baseline;
}

std::string GroupHeading(const VariantsSummary& summary, const VariantGroup& group) {
  if (summary.groups.size() < 2) return "";
  return (group.name.empty() ? std::string("group") : group.name) + ", baseline " +
         summary.variants[group.baseline].name;
}

std::string PanelTitle(const VariantsSummary& summary, std::size_t variant) {
  return summary.variants[variant].name + (BaselineOf(summary, variant) == variant ? " (baseline)" : "");
}

std::vector<GridGroup> GridGroupsOf(const VariantsSummary& summary) {
  std::vector<GridGroup> grid;
  for (const VariantGroup& group : GroupsOf(summary)) grid.push_back({GroupHeading(summary, group), group.variants});
  return grid;
}

}  // namespace gep::lab
