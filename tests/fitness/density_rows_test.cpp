#include "fitness/density_rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace gep {
namespace {

int Ones(const std::vector<std::uint8_t>& row) { return static_cast<int>(std::count(row.begin(), row.end(), 1)); }

TEST(DensityRows, FixedBySeedAndRowAlone) {
  for (const Density density : {Density::kBinomial, Density::kUniform}) {
    EXPECT_EQ(DensityRow(5, 17, 149, density), DensityRow(5, 17, 149, density));
    EXPECT_NE(DensityRow(5, 17, 149, density), DensityRow(5, 18, 149, density));
    EXPECT_NE(DensityRow(5, 17, 149, density), DensityRow(6, 17, 149, density));
    // A block's words hold the same rows, wherever the block starts.
    std::vector<TruthTable> words(149);
    DrawRowWords(5, 10, 100, density, words);
    for (int k = 0; k < 100; ++k) {
      const auto row = DensityRow(5, 10 + static_cast<std::uint64_t>(k), 149, density);
      for (std::size_t i = 0; i < row.size(); ++i) ASSERT_EQ(words[i].Bit(k), row[i] != 0) << k << " " << i;
    }
    for (std::size_t i = 0; i < words.size(); ++i) EXPECT_EQ(words[i].high >> 36, 0u) << "bits past the rows";
  }
}

TEST(DensityRows, RowWithOnesHasThem) {
  for (const int ones : {0, 1, 74, 75, 148, 149}) EXPECT_EQ(Ones(RowWithOnes(3, 0, 149, ones)), ones);
  EXPECT_THROW(RowWithOnes(3, 0, 149, 150), std::invalid_argument);
}

// Chi-square tests of fixed seed at significance 0.001: the uniform density's
// counts of 1s over 0..7 (7 degrees of freedom, critical value 24.32), and the
// binomial one's cells of a row (each cell 1 in half the rows: 9 cells, 9
// degrees of freedom, critical value 27.88).
TEST(DensityRows, DensitiesAsStated) {
  constexpr int kRows = 8000;
  std::vector<int> counts(8);
  for (int r = 0; r < kRows; ++r)
    ++counts[static_cast<std::size_t>(Ones(DensityRow(11, static_cast<std::uint64_t>(r), 7, Density::kUniform)))];
  double chi = 0;
  for (const int c : counts) chi += (c - kRows / 8.0) * (c - kRows / 8.0) / (kRows / 8.0);
  EXPECT_LT(chi, 24.32);
  std::vector<int> ones(9);
  for (int r = 0; r < kRows; ++r) {
    const auto row = DensityRow(11, static_cast<std::uint64_t>(r), 9, Density::kBinomial);
    for (std::size_t i = 0; i < 9; ++i) ones[i] += row[i];
  }
  chi = 0;
  for (const int c : ones) chi += 2 * (c - kRows / 2.0) * (c - kRows / 2.0) / (kRows / 2.0);
  EXPECT_LT(chi, 27.88);
}

}  // namespace
}  // namespace gep
