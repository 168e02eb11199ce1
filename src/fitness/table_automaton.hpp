// The straightforward simulator: one cell at a time, each looked up in the
// rule's 128 outputs. Slow, and plainly right: the fast one is checked
// against it, and the space-time diagrams draw with it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/target_rule.hpp"
#include "fitness/row_outcome.hpp"

namespace gep {

using Row = std::vector<std::uint8_t>;  // one byte per cell, 0 or 1, on a ring

// The row one step later.
Row StepRow(const Rule& rule, std::span<const std::uint8_t> row);

// The row and every state after it, up to `steps` steps (steps + 1 rows).
std::vector<Row> RowHistory(const Rule& rule, const Row& row, int steps);

struct RowEnd {
  RowOutcome outcome;
  int step;  // when it settled or was found cycling; `steps` when unsettled
};

RowEnd ClassifyRow(const Rule& rule, Row row, int steps);

}  // namespace gep
