#include "lab/analysis/effort_interval.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "lab/analysis/variant_statistics.hpp"
#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

// splitmix64: a whole state word, a fixed sequence of integer steps, so every
// machine draws the same numbers from the same seed.
struct SplitMix64 {
  std::uint64_t state;

  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
};

// Uniform run indices in [0, n), n > 0, by Lemire's multiply and shift: the
// high word of x * n. Words whose low word falls below 2^64 mod n are drawn
// again, which leaves every index exactly as many words.
struct RunDraw {
  std::uint64_t n;
  std::uint64_t unfair = (0 - n) % n;  // 2^64 mod n

  std::uint64_t Next(SplitMix64& random) const {
    __extension__ using Wide = unsigned __int128;
    for (;;) {
      const Wide product = static_cast<Wide>(random.Next()) * n;
      if (static_cast<std::uint64_t>(product) >= unfair) return static_cast<std::uint64_t>(product >> 64);
    }
  }
};

// An effort with none above every number, to sort resamples by.
struct Ranked {
  std::optional<std::uint64_t> effort;
  bool operator<(const Ranked& other) const {
    if (!effort) return false;
    return !other.effort || *effort < *other.effort;
  }
};

// The k-th smallest with k = ceil(q x count), 1-based: the least value that
// at least a share q of the resamples do not exceed.
std::optional<std::uint64_t> Percentile(const std::vector<Ranked>& sorted, double q) {
  const auto k = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size()) - 1e-9));
  return sorted[std::max<std::size_t>(k, 1) - 1].effort;
}

}  // namespace

EffortInterval BootstrapEffortInterval(std::span<const std::uint64_t> firstSuccessAt, std::uint64_t runs,
                                       int generations, int population, int resamples, std::uint64_t seed) {
  if (runs == 0 || resamples <= 0) return {};
  // Runs in order of their first success, the unsolved last: run i first
  // succeeded at the generation whose cumulative count first exceeds i.
  std::vector<std::uint64_t> cumulative;
  std::uint64_t solved = 0;
  for (const std::uint64_t count : firstSuccessAt) cumulative.push_back(solved += count);
  if (solved > runs)
    throw LabError(std::to_string(solved) + " runs succeeded of only " + std::to_string(runs) + " runs");

  // Where to start looking for a run's generation: the generation of the
  // first run of each block of 2^shift runs, at most 4096 blocks.
  const int shift = std::max(0, static_cast<int>(std::bit_width(runs)) - 12);
  std::vector<std::uint32_t> guide;
  for (std::uint64_t first = 0; first < solved; first += std::uint64_t{1} << shift)
    guide.push_back(
        static_cast<std::uint32_t>(std::upper_bound(cumulative.begin(), cumulative.end(), first) - cumulative.begin()));

  SplitMix64 random{seed};
  const RunDraw draw{runs};
  std::vector<std::uint64_t> drawn(firstSuccessAt.size());
  std::vector<Ranked> efforts;
  efforts.reserve(static_cast<std::size_t>(resamples));
  for (int r = 0; r < resamples; ++r) {
    std::fill(drawn.begin(), drawn.end(), 0);
    for (std::uint64_t i = 0; i < runs; ++i) {
      const std::uint64_t run = draw.Next(random);
      if (run >= solved) continue;
      std::size_t g = guide[static_cast<std::size_t>(run >> shift)];
      while (cumulative[g] <= run) ++g;
      ++drawn[g];
    }
    const std::vector<CumulativeSuccess> curve = CumulativeSuccessCurve(drawn, runs, generations);
    efforts.push_back({MinimumEffort(curve, population).effort});
  }
  std::sort(efforts.begin(), efforts.end());
  return {Percentile(efforts, 0.025), Percentile(efforts, 0.975), resamples};
}

}  // namespace gep::lab
