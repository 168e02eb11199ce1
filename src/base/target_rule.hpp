// The target: a Boolean function of the seven cells, kept as its 128 outputs
// in rule-number order, where pattern n is the neighbourhood whose cells
// c b a u 1 2 3, read left to right as a binary number, equal n (c is 64,
// 3 is 1). That is the order of cellular automaton rule numbers, not the
// order of the fitness cases; the fitness stage reorders it.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/symbols.hpp"

namespace gep {

inline constexpr int kPatternCount = 1 << kCellCount;  // 128

// The value of cell `cell` (its column in the symbol table) in pattern n.
constexpr bool CellValue(int pattern, int cell) { return (pattern >> (kCellCount - 1 - cell)) & 1; }

struct Rule {
  std::uint64_t low = 0;   // patterns 0..63
  std::uint64_t high = 0;  // patterns 64..127

  constexpr bool Output(int pattern) const { return ((pattern < 64 ? low : high) >> (pattern & 63)) & 1u; }
  constexpr void Set(int pattern) { (pattern < 64 ? low : high) |= std::uint64_t{1} << (pattern & 63); }
  // By the number as its hex writes it, so that sorted targets read in order.
  constexpr std::strong_ordering operator<=>(const Rule& other) const {
    if (const auto order = high <=> other.high; order != 0) return order;
    return low <=> other.low;
  }
  constexpr bool operator==(const Rule&) const = default;
};

// The rule whose output for each pattern is output(pattern).
template <class Output>
constexpr Rule RuleOf(Output output) {
  Rule rule;
  for (int n = 0; n < kPatternCount; ++n)
    if (output(n)) rule.Set(n);
  return rule;
}

// If u is 0: 3 and any of c, a, 1. If u is 1: c, or all of a, 1 and 3.
constexpr bool ClassicOutput(bool c, bool a, bool u, bool one, bool three) {
  return u ? (c || (a && one && three)) : (three && (c || a || one));
}

inline constexpr Rule kClassicRule = RuleOf([](int n) {
  return ClassicOutput(CellValue(n, 0), CellValue(n, 2), CellValue(n, 3), CellValue(n, 4), CellValue(n, 6));
});

// Whether some pattern's output changes with the cell alone.
constexpr bool DependsOn(const Rule& rule, int cell) {
  const int bit = 1 << (kCellCount - 1 - cell);
  for (int n = 0; n < kPatternCount; ++n)
    if (rule.Output(n) != rule.Output(n ^ bit)) return true;
  return false;
}

// 32 hex digits, lower case, the most significant first: the first digit
// holds patterns 127..124, the last patterns 3..0.
std::string RuleHex(const Rule& rule);
// The same read back, upper or lower case; nothing unless exactly 32 hex digits.
std::optional<Rule> RuleFromHex(std::string_view text);

// A target known by name; `about` says what it computes and on which cells.
struct NamedRule {
  std::string_view name;
  Rule rule;
  std::string_view about;
};

// classic, majority, gkl, multiplexer6, parity6.
const std::array<NamedRule, 5>& NamedRules();
const NamedRule* FindNamedRule(std::string_view name);
// The named rule with these outputs, if any.
const NamedRule* NamedRuleOf(const Rule& rule);

// The name of a named rule, else its hex.
std::string RuleText(const Rule& rule);
// "parity6 (6996...)" for a named rule, else the hex alone.
std::string RuleTitle(const Rule& rule);

// The cells the rule depends on, in column order ("cbau12" for parity6).
std::string CellsOf(const Rule& rule);

// The terminal entries a target gets unless they are given: the classic
// alphabet's "cuau1u3" for the classic rule, otherwise each cell the target
// depends on, once. Empty for a constant target.
std::string DefaultTerminals(const Rule& rule);

}  // namespace gep
