// Up to 128 rows of a ring run side by side, one bit per row in each cell's
// word, every step one pass of the rule's program over the cells.
#pragma once

#include <span>

#include "base/kernel_choice.hpp"
#include "expression/truth_table.hpp"
#include "expression/word_program.hpp"
#include "fitness/row_outcome.hpp"

namespace gep {

// Rows by outcome, one bit per row, as the cells' words hold them.
struct BlockOutcomes {
  TruthTable correct, wrongUniform, cycling, unsettled;
  int stepsRun = 0;  // fewer than allowed when every row ended early

  OutcomeCounts Counts() const;
};

// Runs the rows of `inUse` from `initial` (one word per cell, an odd number
// of cells) for at most `steps` steps; rows outside `inUse` are ignored. A
// row ends when it is uniform and the rule keeps it so, or when it cycles.
// `rule` must be the program's rule.
BlockOutcomes ClassifyBlock(const WordProgram& program, const Rule& rule, std::span<const TruthTable> initial,
                            TruthTable inUse, int steps, const Kernels& kernels = ChosenKernels());

}  // namespace gep
