// The processor-specific writing of a response row against the portable one.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

#include "expression/evaluate.hpp"

namespace gep {
namespace {

TEST(WriteResponsesPaths, BothPathsWriteBitKAsCaseK) {
  const CpuFeatures detected = DetectCpuFeatures();
  if (!detected.avx2) GTEST_SKIP() << "no AVX2 on this processor";
  std::mt19937_64 random(11);
  std::vector<TruthTable> tables = {{0, 0}, {~0ull, ~0ull}, {1, 0}, {0, 1ull << 63}, {0x8000, 0x10000},
                                    {0x5555555555555555ull, 0xAAAAAAAAAAAAAAAAull}};
  for (int k = 0; k < 50; ++k) tables.push_back({random(), random()});
  for (const TruthTable t : tables)
    for (const CpuFeatures& use : {CpuFeatures{}, detected}) {
      std::array<std::uint16_t, kCaseCount> row;
      row.fill(7);
      WriteResponses(t, row, use);
      for (int c = 0; c < kCaseCount; ++c)
        ASSERT_EQ(row[c], t.Bit(c) ? 1 : 0) << "case " << c << " avx2 " << use.avx2;
    }
}

}  // namespace
}  // namespace gep
