#include "lab/generation_table.hpp"

#include <algorithm>

#include "lab/statistics.hpp"

namespace gep::lab {

std::vector<GenerationRow> GenerationTable(std::span<const ExecutionRecord> records) {
  std::size_t generations = 0;
  std::uint64_t totalRuns = 0;
  for (const ExecutionRecord& record : records)
    for (const RunRecord& run : record.runs) {
      generations = std::max(generations, run.bestFitness.size());
      ++totalRuns;
    }
  // solvedAt[g]: runs whose first success is generation g.
  std::vector<std::uint64_t> solvedAt(generations, 0);
  std::vector<std::vector<double>> values(generations);
  for (const ExecutionRecord& record : records)
    for (const RunRecord& run : record.runs) {
      for (std::size_t g = 0; g < run.bestFitness.size(); ++g) values[g].push_back(run.bestFitness[g]);
      if (run.firstSuccess) ++solvedAt[static_cast<std::size_t>(*run.firstSuccess)];
    }

  std::vector<GenerationRow> table;
  std::uint64_t solved = 0;
  for (std::size_t g = 0; g < generations; ++g) {
    std::vector<double>& v = values[g];
    std::sort(v.begin(), v.end());
    solved += solvedAt[g];
    table.push_back({static_cast<int>(g), v.size(), Mean(v), QuantileOfSorted(v, 0.25), QuantileOfSorted(v, 0.5),
                     QuantileOfSorted(v, 0.75), static_cast<int>(v.back()),
                     static_cast<double>(solved) / static_cast<double>(totalRuns)});
  }
  return table;
}

}  // namespace gep::lab
