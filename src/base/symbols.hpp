// What each symbol is: its letter, its arity, what it computes, the name it
// is shown by and how pictures of an expression show it. Every stage reads
// this one table; nothing else describes a symbol, so changing a function is
// a change to its row.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace gep {

// A function of up to three arguments x, y, z as an XOR of products:
// k0 ^ k1 x ^ k2 y ^ k3 z ^ k4 xy ^ k5 xz ^ k6 yz. Every Boolean function of
// the arities used here has such a form, and evaluating it needs no branch.
using Operation = std::array<std::uint8_t, 7>;

struct Symbol {
  char letter;
  std::uint8_t arity;     // 0 for a cell
  Operation operation;    // all zero for a cell
  std::string_view name;  // as the results file header lists it; empty: not listed
  // How pictures of an expression show it (gep-lab's tree, infix form and legend):
  std::string_view label;  // the short label of a tree node: "AND", "IF", "c"
  // The infix form, the arguments standing as x, y, z in their order: "x AND y",
  // "NOT x", "MAJ(x, y, z)". Arguments inside the brackets of a call stand
  // as they are; any other compound argument is bracketed.
  std::string_view infix;
  // The long name in a legend; the label itself when that says it all.
  std::string_view legend;
  std::string_view title;  // what a tree node says when pointed at
};

// The cells first, in the column order of the fitness cases; then the
// functions, named in the order the header names them.
inline constexpr std::array<Symbol, 15> kSymbols = {{
    {'c', 0, {}, "c", "c", "c", "c", "cell c"},
    {'b', 0, {}, "b", "b", "b", "b", "cell b"},
    {'a', 0, {}, "a", "a", "a", "a", "cell a"},
    {'u', 0, {}, "u", "u", "u", "u", "cell u"},
    {'1', 0, {}, "1", "1", "1", "1", "cell 1"},
    {'2', 0, {}, "2", "2", "2", "2", "cell 2"},
    {'3', 0, {}, "3", "3", "3", "3", "cell 3"},
    {'I',
     3,
     {0, 0, 0, 1, 1, 1, 0},
     "if (x,y,z) function: if x is 1, y is evaluated, otherwise z is evaluated",
     "IF",
     "IF x THEN y ELSE z",
     "IF x THEN y ELSE z",
     "IF: if the first argument then the second, else the third"},
    {'M',
     3,
     {0, 0, 0, 0, 1, 1, 1},
     "majority (x,y,z) function",  // xy ^ xz ^ yz
     "MAJ",
     "MAJ(x, y, z)",
     "MAJ, 1 when two or three arguments are 1",
     "MAJ: majority, 1 when at least two arguments are 1"},
    {'A', 2, {0, 0, 0, 0, 1, 0, 0}, "AND", "AND", "x AND y", "AND", "AND"},       // xy
    {'O', 2, {0, 1, 1, 0, 1, 0, 0}, "OR", "OR", "x OR y", "OR", "OR"},            // x ^ y ^ xy
    {'X', 2, {0, 1, 1, 0, 0, 0, 0}, "XOR", "XOR", "x XOR y", "XOR", "XOR"},       // x ^ y
    {'D', 2, {1, 0, 0, 0, 1, 0, 0}, "NAND", "NAND", "x NAND y", "NAND", "NAND"},  // 1 ^ xy
    {'R', 2, {1, 1, 1, 0, 1, 0, 0}, "NOR", "NOR", "x NOR y", "NOR", "NOR"},       // 1 ^ x ^ y ^ xy
    {'N', 1, {1, 1, 0, 0, 0, 0, 0}, "", "NOT", "NOT x", "NOT", "NOT"},            // 1 ^ x; the header never named it
}};

// The cells are the rows without arguments, all before the functions.
inline constexpr int kCellCount = [] {
  int cells = 0;
  while (kSymbols[static_cast<std::size_t>(cells)].arity == 0) ++cells;
  return cells;
}();
static_assert(kCellCount == 7);

inline constexpr int kNoSymbol = static_cast<int>(kSymbols.size());

// The row of every character, kNoSymbol for a character that is no symbol.
inline constexpr std::array<std::uint8_t, 256> kSymbolRow = [] {
  std::array<std::uint8_t, 256> row{};
  row.fill(static_cast<std::uint8_t>(kNoSymbol));
  for (std::size_t i = 0; i < kSymbols.size(); ++i)
    row[static_cast<unsigned char>(kSymbols[i].letter)] = static_cast<std::uint8_t>(i);
  return row;
}();

constexpr int SymbolRow(char letter) { return kSymbolRow[static_cast<unsigned char>(letter)]; }

// The letters of the cells in column order: "cbau123".
inline constexpr std::array<char, kCellCount> kCellLetters = [] {
  std::array<char, kCellCount> letters{};
  for (int k = 0; k < kCellCount; ++k)
    letters[static_cast<std::size_t>(k)] = kSymbols[static_cast<std::size_t>(k)].letter;
  return letters;
}();

}  // namespace gep
