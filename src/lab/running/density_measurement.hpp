// A rule measured on the density task: many rows, 128 at a time, over as
// many threads as asked. Rows are fixed by the seed and their index alone,
// so the counts are the same for any number of jobs.
#pragma once

#include <cstdint>

#include "base/kernel_choice.hpp"
#include "base/shape.hpp"
#include "base/target_rule.hpp"
#include "expression/word_program.hpp"
#include "fitness/density_rows.hpp"
#include "fitness/row_outcome.hpp"

namespace gep::lab {

struct DensitySettings {
  int cells = 149;              // odd
  std::uint64_t rows = 10'000;  // at least 1
  Density density = Density::kBinomial;
  int steps = 0;  // 0: twice the cells
  std::uint64_t seed = 1;
  int jobs = 1;

  int StepsAllowed() const { return gep::StepsAllowed(steps, cells); }
};

// `rule` must be the program's rule.
OutcomeCounts MeasureDensity(const WordProgram& program, const Rule& rule, const DensitySettings& settings,
                             const Kernels& kernels = ChosenKernels());

}  // namespace gep::lab
