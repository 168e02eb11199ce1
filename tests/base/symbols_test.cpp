#include "base/symbols.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace gep {
namespace {

int Evaluate(const Operation& k, int x, int y, int z) {
  return k[0] ^ (k[1] & x) ^ (k[2] & y) ^ (k[3] & z) ^ (k[4] & x & y) ^ (k[5] & x & z) ^ (k[6] & y & z);
}

// Each function's row computes its rule on all eight argument combinations.
TEST(Symbols, EveryFunctionComputesItsRule) {
  struct Case {
    char letter;
    int arity;
    std::function<int(int, int, int)> rule;
  };
  const Case cases[] = {
      {'N', 1, [](int x, int, int) { return !x; }},
      {'A', 2, [](int x, int y, int) { return x && y; }},
      {'O', 2, [](int x, int y, int) { return x || y; }},
      {'X', 2, [](int x, int y, int) { return x != y; }},
      {'D', 2, [](int x, int y, int) { return !(x && y); }},
      {'R', 2, [](int x, int y, int) { return !(x || y); }},
      {'I', 3, [](int x, int y, int z) { return x ? y : z; }},
      {'M', 3, [](int x, int y, int z) { return x + y + z >= 2; }},
  };
  for (const Case& c : cases) {
    const int row = SymbolRow(c.letter);
    ASSERT_NE(row, kNoSymbol) << c.letter;
    const Symbol& s = kSymbols[static_cast<std::size_t>(row)];
    EXPECT_EQ(s.arity, c.arity) << c.letter;
    for (int bits = 0; bits < 8; ++bits) {
      const int x = bits & 1, y = (bits >> 1) & 1, z = (bits >> 2) & 1;
      EXPECT_EQ(Evaluate(s.operation, x, y, z), static_cast<int>(c.rule(x, y, z) != 0))
          << c.letter << " at x=" << x << " y=" << y << " z=" << z;
    }
  }
}

TEST(Symbols, CellsComeFirstInColumnOrderAndComputeNothing) {
  EXPECT_EQ(std::string(kCellLetters.begin(), kCellLetters.end()), "cbau123");
  for (int k = 0; k < kCellCount; ++k) {
    const Symbol& s = kSymbols[static_cast<std::size_t>(k)];
    EXPECT_EQ(s.arity, 0) << s.letter;
    EXPECT_EQ(s.operation, Operation{}) << s.letter;
    EXPECT_EQ(SymbolRow(s.letter), k);
  }
  for (const char other : {'#', 'n', 'E', '0', '\0'}) EXPECT_EQ(SymbolRow(other), kNoSymbol) << other;
}

}  // namespace
}  // namespace gep
