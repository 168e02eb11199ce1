#include "lab/running/density_measurement.hpp"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "fitness/ring_automaton.hpp"

namespace gep::lab {
namespace {

constexpr std::uint64_t kBlockRows = 128;

OutcomeCounts MeasureBlocks(const WordProgram& program, const Rule& rule, const DensitySettings& settings,
                            const Kernels& kernels, std::atomic<std::uint64_t>& nextBlock) {
  const std::uint64_t blocks = (settings.rows + kBlockRows - 1) / kBlockRows;
  std::vector<TruthTable> cells(static_cast<std::size_t>(settings.cells));
  OutcomeCounts counts;
  for (std::uint64_t b = nextBlock++; b < blocks; b = nextBlock++) {
    const std::uint64_t first = b * kBlockRows;
    const int count = static_cast<int>(std::min(kBlockRows, settings.rows - first));
    DrawRowWords(settings.seed, first, count, settings.density, cells);
    TruthTable inUse;
    for (int k = 0; k < count; ++k) inUse.Set(k);
    counts += ClassifyBlock(program, rule, cells, inUse, settings.StepsAllowed(), kernels).Counts();
  }
  return counts;
}

}  // namespace

OutcomeCounts MeasureDensity(const WordProgram& program, const Rule& rule, const DensitySettings& settings,
                             const Kernels& kernels) {
  if (settings.cells < 1 || settings.cells % 2 == 0)
    throw std::invalid_argument("the density task needs an odd number of cells");
  // Counts add up the same in any order, so blocks go to whichever thread is free.
  std::atomic<std::uint64_t> nextBlock{0};
  const int jobs = std::max(1, settings.jobs);
  std::vector<OutcomeCounts> counts(static_cast<std::size_t>(jobs));
  std::vector<std::thread> threads;
  for (int j = 1; j < jobs; ++j)
    threads.emplace_back(
        [&, j] { counts[static_cast<std::size_t>(j)] = MeasureBlocks(program, rule, settings, kernels, nextBlock); });
  counts[0] = MeasureBlocks(program, rule, settings, kernels, nextBlock);
  for (std::thread& t : threads) t.join();
  OutcomeCounts total;
  for (const OutcomeCounts& c : counts) total += c;
  return total;
}

}  // namespace gep::lab
