#include "genome/alphabet.hpp"
#include "base/rules.hpp"
#include "support/classic_sizes.hpp"
#include "support/inspection.hpp"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <string_view>
#include <vector>

namespace gep {
namespace {

using test_support::IsTerminalSymbol;

// The alphabet written out entry by entry, independently of the table under test.
constexpr std::string_view kExpectedAlphabet = "AAAOOONNNIIIXXXDDDRRRMMMcuau1u3";

TEST(Alphabet, EveryCodeConvertsToTheCharacterOfItsEntry) {
  ASSERT_EQ(FunctionTerminalSet, kExpectedAlphabet);
  for (int code = 1; code <= kSymbolCount; ++code) {
    char symbol = '?';
    CodeToSymbol(static_cast<Code>(code), symbol, FunctionTerminalSet);
    EXPECT_EQ(symbol, kExpectedAlphabet[static_cast<std::size_t>(code - 1)]) << "code " << code;
    EXPECT_EQ(SymbolCodes[static_cast<std::size_t>(code - 1)], code);
  }
}

TEST(Alphabet, CharacterConvertsToItsLowestCode) {
  struct Case {
    char symbol;
    Code code;
  };
  constexpr std::array<Case, 13> kCases = {{
      {'A', 1},
      {'O', 4},
      {'N', 7},
      {'I', 10},
      {'X', 13},
      {'D', 16},
      {'R', 19},
      {'M', 22},
      {'c', 25},
      {'u', 26},
      {'a', 27},
      {'1', 29},
      {'3', 31},
  }};
  for (const auto& c : kCases) {
    Code code = 0;
    SymbolToCode(c.symbol, code, FunctionTerminalSet);
    EXPECT_EQ(code, c.code) << "'" << c.symbol << "'";
  }
}

TEST(Alphabet, RoundTripGivesTheFirstOccurrenceCode) {
  struct Case {
    Code code;
    char symbol;
    Code back;
  };
  constexpr std::array<Case, 6> kCases = {{
      {30, 'u', 26},
      {28, 'u', 26},
      {24, 'M', 22},
      {25, 'c', 25},
      {2, 'A', 1},
      {31, '3', 31},
  }};
  for (const auto& c : kCases) {
    char symbol = '?';
    CodeToSymbol(c.code, symbol, FunctionTerminalSet);
    EXPECT_EQ(symbol, c.symbol) << "code " << +c.code;
    Code back = 0;
    SymbolToCode(symbol, back, FunctionTerminalSet);
    EXPECT_EQ(back, c.back) << "code " << +c.code;
  }
}

TEST(Alphabet, UnknownValuesLeaveTheTargetUnchanged) {
  for (const Code code : {0, 32, 100, 255}) {
    char symbol = '#';
    CodeToSymbol(code, symbol, FunctionTerminalSet);
    EXPECT_EQ(symbol, '#') << "code " << +code;
  }
  for (char symbol : {'b', '2', '#', '`', 'U', '\0', 'm'}) {
    Code code = 77;
    SymbolToCode(symbol, code, FunctionTerminalSet);
    EXPECT_EQ(code, 77) << "character " << static_cast<int>(symbol);
  }
}

// Valid codes at every offset of spans of several lengths, so that any
// grouping of positions inside the conversion meets every code and a ragged end.
TEST(Alphabet, BulkCodesToSymbolsConvertsEveryPosition) {
  for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 46u, 4600u}) {
    for (int shift = 0; shift < kSymbolCount; shift += 5) {
      std::vector<Code> codes(length);
      for (std::size_t i = 0; i < length; ++i)
        codes[i] = static_cast<Code>((i * 7 + static_cast<std::size_t>(shift)) % 31 + 1);
      std::vector<char> symbols(length, '#');
      CodesToSymbols(codes, symbols, FunctionTerminalSet);
      for (std::size_t i = 0; i < length; ++i) {
        ASSERT_EQ(symbols[i], kExpectedAlphabet[static_cast<std::size_t>(codes[i] - 1)])
            << "length " << length << ", shift " << shift << ", position " << i;
      }
    }
  }
}

// One unknown code among valid ones keeps its position as it was and does not
// disturb the others.
TEST(Alphabet, BulkCodesToSymbolsSkipsAnUnknownCode) {
  for (const Code unknown : {0, 32, 128, 129, 255}) {
    for (std::size_t at : {0u, 5u, 8u, 18u}) {
      std::vector<Code> codes(19);
      for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<Code>(i % 31 + 1);
      codes[at] = unknown;
      std::vector<char> symbols(codes.size(), '#');
      CodesToSymbols(codes, symbols, FunctionTerminalSet);
      for (std::size_t i = 0; i < codes.size(); ++i) {
        const char expected = i == at ? '#' : kExpectedAlphabet[static_cast<std::size_t>(codes[i] - 1)];
        ASSERT_EQ(symbols[i], expected) << "unknown " << +unknown << " at " << at << ", position " << i;
      }
    }
  }
}

TEST(Alphabet, BulkSymbolsToCodesGivesLowestCodesAndSkipsUnknownCharacters) {
  const std::string_view text = "AubM2c3#au1";
  std::vector<Code> codes(text.size(), 9);
  SymbolsToCodes(text, codes, FunctionTerminalSet);
  EXPECT_EQ(codes, (std::vector<Code>{1, 26, 9, 22, 9, 25, 31, 9, 27, 26, 29}));
}

TEST(Alphabet, KindTestsSplitFunctionsFromTerminals) {
  for (int code = 1; code <= 24; ++code) EXPECT_FALSE(IsTerminalCode(static_cast<Code>(code), Shape{})) << code;
  for (int code = 25; code <= 31; ++code) EXPECT_TRUE(IsTerminalCode(static_cast<Code>(code), Shape{})) << code;
  for (const Code code : {0, 32, 231}) EXPECT_FALSE(IsTerminalCode(code, Shape{})) << +code;

  for (char symbol : {'c', 'u', 'a', '1', '3'}) EXPECT_TRUE(IsTerminalSymbol(symbol)) << symbol;
  for (char symbol : {'A', 'O', 'N', 'I', 'X', 'D', 'R', 'M', 'b', '2', '#'}) {
    EXPECT_FALSE(IsTerminalSymbol(symbol)) << symbol;
  }
}

TEST(Alphabet, ArityOfEverySymbol) {
  struct Case {
    char symbol;
    int arity;
  };
  constexpr std::array<Case, 15> kCases = {{
      {'A', 2},
      {'O', 2},
      {'N', 1},
      {'I', 3},
      {'X', 2},
      {'D', 2},
      {'R', 2},
      {'M', 3},
      {'c', 0},
      {'u', 0},
      {'a', 0},
      {'1', 0},
      {'3', 0},
      {'#', 0},
      {'b', 0},
  }};
  for (const auto& c : kCases) EXPECT_EQ(Arity(c.symbol), c.arity) << c.symbol;
}

TEST(Alphabet, TransposonLengthTablesAreSeparateAndHoldOneToThree) {
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(RootTransposonLengths[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(IsTransposonLengths[static_cast<std::size_t>(i)], i);
  }
  EXPECT_NE(static_cast<const void*>(RootTransposonLengths.data()),
            static_cast<const void*>(IsTransposonLengths.data()));
}

}  // namespace
}  // namespace gep
