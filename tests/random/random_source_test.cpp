#include "random/random_source.hpp"

#include <gtest/gtest.h>

namespace gep {
namespace {

TEST(RandomSource, NextAfterSeedOne) {
  std::uint32_t state = 0;
  RandomSource random(state);
  random.Seed(1);
  for (int expected : {41, 18467, 6334, 26500, 19169, 15724}) EXPECT_EQ(random.Next(), expected);
}

}  // namespace
}  // namespace gep
