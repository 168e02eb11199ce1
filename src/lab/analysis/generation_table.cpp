#include "lab/analysis/generation_table.hpp"

#include <algorithm>

namespace gep::lab {

void AddGenerations(GenerationTally& tally, const ExecutionRecord& record) {
  for (const RunRecord& run : record.runs) {
    ++tally.runs;
    if (run.bestFitness.size() > tally.fitness.size()) {
      tally.fitness.resize(run.bestFitness.size(), FitnessHistogram{});
      tally.solvedAt.resize(run.bestFitness.size(), 0);
    }
    // Values outside 0..kMaxFitness never pass the record reader.
    for (std::size_t g = 0; g < run.bestFitness.size(); ++g)
      ++tally.fitness[g][static_cast<std::size_t>(std::clamp(run.bestFitness[g], 0, kMaxFitness))];
    if (run.firstSuccess) ++tally.solvedAt[static_cast<std::size_t>(*run.firstSuccess)];
  }
}

std::vector<GenerationRow> GenerationTable(const GenerationTally& tally) {
  std::vector<GenerationRow> table;
  std::uint64_t solved = 0;
  for (std::size_t g = 0; g < tally.fitness.size(); ++g) {
    std::vector<ValueCount> counts;
    std::uint64_t runs = 0;
    std::uint64_t sum = 0;  // exact, where a sum of doubles could round
    int max = 0;
    for (int value = 0; value <= kMaxFitness; ++value) {
      const std::uint64_t count = tally.fitness[g][static_cast<std::size_t>(value)];
      if (count == 0) continue;
      counts.push_back({static_cast<double>(value), count});
      runs += count;
      sum += count * static_cast<std::uint64_t>(value);
      max = value;
    }
    solved += tally.solvedAt[g];
    table.push_back({static_cast<int>(g), runs, static_cast<double>(sum) / static_cast<double>(runs),
                     QuantileOfCounts(counts, 0.25), QuantileOfCounts(counts, 0.5), QuantileOfCounts(counts, 0.75), max,
                     static_cast<double>(solved) / static_cast<double>(tally.runs),
                     WilsonInterval(solved, tally.runs)});
  }
  return table;
}

std::vector<GenerationRow> GenerationTable(std::span<const ExecutionRecord> records) {
  GenerationTally tally;
  for (const ExecutionRecord& record : records) AddGenerations(tally, record);
  return GenerationTable(tally);
}

}  // namespace gep::lab
