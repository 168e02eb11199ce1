// Best fitness per generation over all runs, and how many runs were solved by then.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "lab/execution_record.hpp"

namespace gep::lab {

struct GenerationRow {
  int generation = 0;
  std::uint64_t runs = 0;  // runs that reached this generation (an extinct run stops counting)
  double mean = 0.0;       // of the best fitness
  double q1 = 0.0;
  double median = 0.0;
  double q3 = 0.0;
  int max = 0;
  double solvedShare = 0.0;  // runs whose first success came at or before this generation, of all runs
};

std::vector<GenerationRow> GenerationTable(std::span<const ExecutionRecord> records);

}  // namespace gep::lab
