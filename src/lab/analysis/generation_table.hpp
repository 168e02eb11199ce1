// Best fitness per generation over all runs, and how many runs were solved by then.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "gep.hpp"
#include "lab/analysis/statistics.hpp"
#include "lab/records/execution_record.hpp"

namespace gep::lab {

// Best fitness is an integer 0..kMaxFitness, so a histogram per generation
// gives exact quartiles in memory that does not grow with the runs.
using FitnessHistogram = std::array<std::uint64_t, kMaxFitness + 1>;

struct GenerationTally {
  std::uint64_t runs = 0;
  std::vector<FitnessHistogram> fitness;  // per generation number
  std::vector<std::uint64_t> solvedAt;    // runs whose first success is that generation
};

void AddGenerations(GenerationTally& tally, const ExecutionRecord& record);

struct GenerationRow {
  int generation = 0;
  std::uint64_t runs = 0;  // runs that reached this generation (an extinct run stops counting)
  double mean = 0.0;       // of the best fitness
  double q1 = 0.0;
  double median = 0.0;
  double q3 = 0.0;
  int max = 0;
  double solvedShare = 0.0;  // runs whose first success came at or before this generation, of all runs
  Interval solvedInterval;   // its 95% Wilson interval
};

std::vector<GenerationRow> GenerationTable(const GenerationTally& tally);
// The same of records in memory.
std::vector<GenerationRow> GenerationTable(std::span<const ExecutionRecord> records);

}  // namespace gep::lab
