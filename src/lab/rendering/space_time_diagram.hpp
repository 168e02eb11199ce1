// Space-time diagrams of a rule: one panel per initial density, cells across,
// steps down, a 1 dark, panels side by side.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/target_rule.hpp"

namespace gep::lab {

struct DiagramSettings {
  int cells = 149;                           // odd
  int steps = 0;                             // 0: twice the cells
  std::vector<double> densities{0.45, 0.55}; // each panel's share of 1s, rounded to a count
  std::uint64_t seed = 1;
  int scale = 2;                             // pixels per cell, each way
};

// The diagram as the bytes of a PNG file.
std::string SpaceTimePng(const Rule& rule, const DiagramSettings& settings);

}  // namespace gep::lab
