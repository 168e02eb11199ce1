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

// What pictures show of a symbol: a cell is its letter everywhere; a
// function names its arguments x, y, z once each, in order, in its infix
// form, and nothing else there is a lower-case letter.
TEST(Symbols, EveryRowSaysHowPicturesShowIt) {
  for (const Symbol& s : kSymbols) {
    SCOPED_TRACE(std::string(1, s.letter));
    EXPECT_FALSE(s.label.empty());
    EXPECT_FALSE(s.legend.empty());
    EXPECT_FALSE(s.title.empty());
    if (s.arity == 0) {
      EXPECT_EQ(s.label, std::string(1, s.letter));
      EXPECT_EQ(s.infix, s.label);
      EXPECT_EQ(s.legend, s.label);
      EXPECT_EQ(s.title, "cell " + std::string(1, s.letter));
      continue;
    }
    std::string arguments;
    for (const char c : s.infix)
      if (c >= 'a' && c <= 'z') arguments += c;
    EXPECT_EQ(arguments, std::string("xyz").substr(0, s.arity)) << s.infix;
    EXPECT_NE(s.infix.find(s.label), std::string::npos) << s.infix;
    EXPECT_TRUE(s.legend.starts_with(s.label)) << s.legend;
    EXPECT_TRUE(s.title.starts_with(s.label)) << s.title;
  }
}

}  // namespace
}  // namespace gep
