#include "base/target_rule.hpp"

#include <algorithm>
#include <bit>

#include "gep.hpp"

namespace gep {
namespace {

constexpr int kHexDigits = kPatternCount / 4;

constexpr bool Cell(int n, char letter) {
  return CellValue(n, static_cast<int>(std::string_view(kCellLetters.data(), kCellLetters.size()).find(letter)));
}

const std::array<NamedRule, 5> kNamedRules = {{
    {"classic", kClassicRule, "the classic rule of the experiment: cells c, a, u, 1, 3"},
    {"majority", RuleOf([](int n) { return std::popcount(static_cast<unsigned>(n)) >= 4; }),
     "1 when four or more of the seven cells are 1"},
    // A 0 in the middle looks left (a, c), a 1 looks right (1, 3).
    {"gkl",
     RuleOf([](int n) { return Cell(n, 'u') ? (Cell(n, '1') || Cell(n, '3')) : (Cell(n, 'a') && Cell(n, 'c')); }),
     "u = 0: majority of u, a, c; u = 1: majority of u, 1, 3"},
    {"multiplexer6", RuleOf([](int n) {
       const int address = 2 * Cell(n, 'c') + Cell(n, 'b');
       constexpr std::array<char, 4> data = {'a', 'u', '1', '2'};
       return Cell(n, data[static_cast<std::size_t>(address)]);
     }),
     "address cells c (high) and b (low) select data cell a, u, 1 or 2; 3 unused"},
    {"parity6", RuleOf([](int n) { return std::popcount(static_cast<unsigned>(n >> 1)) % 2 == 0; }),
     "1 when an even number of the cells c, b, a, u, 1, 2 are 1; 3 unused"},
}};

}  // namespace

std::string RuleHex(const Rule& rule) {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text(kHexDigits, '0');
  for (int d = 0; d < kHexDigits; ++d) {
    const int first = kPatternCount - 4 * (d + 1);  // the digit's lowest pattern
    const std::uint64_t word = first < 64 ? rule.low : rule.high;
    text[static_cast<std::size_t>(d)] = kDigits[(word >> (first & 63)) & 0xF];
  }
  return text;
}

std::optional<Rule> RuleFromHex(std::string_view text) {
  if (text.size() != kHexDigits) return std::nullopt;
  Rule rule;
  for (int d = 0; d < kHexDigits; ++d) {
    const char c = text[static_cast<std::size_t>(d)];
    const int value = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (value < 0) return std::nullopt;
    const int first = kPatternCount - 4 * (d + 1);
    (first < 64 ? rule.low : rule.high) |= static_cast<std::uint64_t>(value) << (first & 63);
  }
  return rule;
}

const std::array<NamedRule, 5>& NamedRules() { return kNamedRules; }

const NamedRule* FindNamedRule(std::string_view name) {
  const auto it =
      std::find_if(kNamedRules.begin(), kNamedRules.end(), [&](const NamedRule& r) { return r.name == name; });
  return it == kNamedRules.end() ? nullptr : &*it;
}

const NamedRule* NamedRuleOf(const Rule& rule) {
  const auto it =
      std::find_if(kNamedRules.begin(), kNamedRules.end(), [&](const NamedRule& r) { return r.rule == rule; });
  return it == kNamedRules.end() ? nullptr : &*it;
}

std::string RuleText(const Rule& rule) {
  const NamedRule* named = NamedRuleOf(rule);
  return named ? std::string(named->name) : RuleHex(rule);
}

std::string RuleTitle(const Rule& rule) {
  const std::string hex = RuleHex(rule), name = RuleText(rule);
  return name == hex ? hex : name + " (" + hex + ")";
}

std::string CellsOf(const Rule& rule) {
  std::string cells;
  for (int k = 0; k < kCellCount; ++k)
    if (DependsOn(rule, k)) cells += kCellLetters[static_cast<std::size_t>(k)];
  return cells;
}

std::string DefaultTerminals(const Rule& rule) {
  if (rule == kClassicRule) return std::string(FunctionTerminalSet.substr(kFunctionCount));
  return CellsOf(rule);
}

}  // namespace gep
