// The initial rows of the density task. Row r of a seed is drawn by a
// generator of its own, started from the seed and r alone, so the same seed
// gives the same rows whichever block, thread or job draws them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "expression/truth_table.hpp"

namespace gep {

enum class Density : std::uint8_t {
  kBinomial,  // each cell 1 with probability 1/2
  kUniform,   // the number of 1s uniform over 0..N, then placed at random
};

// Row `row` of `seed`: one byte per cell, 0 or 1.
std::vector<std::uint8_t> DensityRow(std::uint64_t seed, std::uint64_t row, int cells, Density density);

// A row of exactly `ones` 1s placed at random, as kUniform places them.
std::vector<std::uint8_t> RowWithOnes(std::uint64_t seed, std::uint64_t row, int cells, int ones);

// Rows first .. first + count - 1 (count at most 128) as words: cell i's word
// holds row first + k in bit k; bits past count are 0.
void DrawRowWords(std::uint64_t seed, std::uint64_t first, int count, Density density, std::span<TruthTable> cells);

}  // namespace gep
