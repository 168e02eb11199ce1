#include "fitness/density_rows.hpp"

#include <numeric>
#include <stdexcept>

namespace gep {
namespace {

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15u;

constexpr std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// splitmix64, started from the seed and the row alone.
struct RowGenerator {
  std::uint64_t state;

  RowGenerator(std::uint64_t seed, std::uint64_t row) : state(Mix(Mix(seed) ^ row)) {}

  std::uint64_t Next() { return Mix(state += kGolden); }

  // Uniform over 0..n-1, n >= 1, without modulo bias: draws below 2^64 mod n
  // are drawn again.
  std::uint64_t Below(std::uint64_t n) {
    const std::uint64_t reject = (0 - n) % n;
    std::uint64_t x = Next();
    while (x < reject) x = Next();
    return x % n;
  }
};

// `ones` 1s at random: the first min(ones, cells - ones) positions of a
// partial Fisher-Yates shuffle get the rarer value.
std::vector<std::uint8_t> PlaceOnes(RowGenerator& random, int cells, int ones) {
  const bool fewOnes = 2 * ones <= cells;
  const int placed = fewOnes ? ones : cells - ones;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(cells), fewOnes ? 0 : 1);
  std::vector<int> position(static_cast<std::size_t>(cells));
  std::iota(position.begin(), position.end(), 0);
  for (int j = 0; j < placed; ++j) {
    const auto pick = static_cast<std::size_t>(j) + random.Below(static_cast<std::uint64_t>(cells - j));
    std::swap(position[static_cast<std::size_t>(j)], position[pick]);
    row[static_cast<std::size_t>(position[static_cast<std::size_t>(j)])] = fewOnes ? 1 : 0;
  }
  return row;
}

}  // namespace

std::vector<std::uint8_t> DensityRow(std::uint64_t seed, std::uint64_t row, int cells, Density density) {
  if (cells < 1) throw std::invalid_argument("a row needs a cell");
  RowGenerator random(seed, row);
  if (density == Density::kUniform)
    return PlaceOnes(random, cells, static_cast<int>(random.Below(static_cast<std::uint64_t>(cells) + 1)));
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(cells));
  std::uint64_t word = 0;
  for (int i = 0; i < cells; ++i) {
    if (i % 64 == 0) word = random.Next();
    bits[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((word >> (i % 64)) & 1u);
  }
  return bits;
}

std::vector<std::uint8_t> RowWithOnes(std::uint64_t seed, std::uint64_t row, int cells, int ones) {
  if (cells < 1 || ones < 0 || ones > cells) throw std::invalid_argument("a row holds 0 to all of its cells as 1s");
  RowGenerator random(seed, row);
  return PlaceOnes(random, cells, ones);
}

void DrawRowWords(std::uint64_t seed, std::uint64_t first, int count, Density density, std::span<TruthTable> cells) {
  if (count < 0 || count > 128) throw std::invalid_argument("a block holds at most 128 rows");
  for (TruthTable& word : cells) word = {};
  for (int k = 0; k < count; ++k) {
    const std::vector<std::uint8_t> row =
        DensityRow(seed, first + static_cast<std::uint64_t>(k), static_cast<int>(cells.size()), density);
    // Without a branch on each cell: a row's bits land in one half of the words.
    std::uint64_t TruthTable::*const half = k < 64 ? &TruthTable::low : &TruthTable::high;
    const int shift = k % 64;
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i].*half |= std::uint64_t{row[i]} << shift;
  }
}

}  // namespace gep
