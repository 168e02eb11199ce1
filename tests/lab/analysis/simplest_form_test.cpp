#include "lab/analysis/simplest_form.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <random>
#include <span>
#include <string_view>
#include <vector>

#include "lab/settings/target_expression.hpp"

namespace gep::lab {
namespace {

// The literals and products the text of a sum holds, counted from the text.
struct Counted {
  int products = 0;
  int literals = 0;
};

Counted CountSum(std::string_view sum) {
  if (sum == "0") return {};
  Counted counted{1, 0};
  for (std::size_t at = 0; (at = sum.find(" OR ", at)) != std::string_view::npos; at += 4) ++counted.products;
  for (std::size_t i = 0; i < sum.size(); ++i) {
    const bool alone = (i == 0 || sum[i - 1] == ' ' || sum[i - 1] == '(') &&
                       (i + 1 == sum.size() || sum[i + 1] == ' ' || sum[i + 1] == ')');
    if (alone && std::find(kCellLetters.begin(), kCellLetters.end(), sum[i]) != kCellLetters.end()) ++counted.literals;
  }
  return counted;
}

void ExpectFormOf(const Rule& rule) {
  const SimplestForm form = SimplestFormOf(rule);
  SCOPED_TRACE(RuleHex(rule) + " as " + form.sum);
  EXPECT_EQ(RuleOfExpression(form.sum), rule);
  const Counted counted = CountSum(form.sum);
  EXPECT_EQ(form.products, counted.products);
  EXPECT_EQ(form.literals, counted.literals);
  EXPECT_EQ(form.cells, CellsOf(rule));
}

TEST(SimplestForm, ReadsBackAsItsRuleForNamedAndRandomRules) {
  ExpectFormOf(kClassicRule);
  for (const NamedRule& named : NamedRules()) ExpectFormOf(named.rule);
  ExpectFormOf(RuleOf([](int n) { return std::popcount(static_cast<unsigned>(n)) % 2 == 1; }));
  std::mt19937_64 random(7);
  for (int i = 0; i < 150; ++i) {
    const std::uint64_t a = random(), b = random(), c = random(), d = random();
    ExpectFormOf(Rule{a, b});          // half the patterns on
    ExpectFormOf(Rule{a & c, b & d});  // a quarter
    ExpectFormOf(Rule{a | c, b | d});  // three quarters
  }
}

// A function of a few cells, given by its table over those cells (the first
// cell the most significant bit of the index), as a rule of all seven.
Rule RuleOfCells(std::span<const int> cells, std::uint64_t table) {
  return RuleOf([&](int n) {
    unsigned index = 0;
    for (const int cell : cells) index = index * 2 + (CellValue(n, cell) ? 1u : 0u);
    return ((table >> index) & 1u) != 0;
  });
}

// The cheapest sum of products of these cells with this table, by exhaustive
// search over every set of products: the least (literals, products) over all
// sets whose union is the table, reached state by state from the empty sum,
// a state being the points of the table covered so far.
Counted BruteForceMinimum(int cellCount, std::uint64_t table) {
  const unsigned points = 1u << cellCount;
  std::vector<int> place(points, -1);  // a point's bit in a state
  int ones = 0;
  for (unsigned x = 0; x < points; ++x)
    if ((table >> x) & 1u) place[x] = ones++;
  struct Product {
    std::uint32_t covers;
    int literals;
  };
  std::vector<Product> products;  // every product of literals within the table
  for (unsigned care = 0; care < points; ++care)
    for (unsigned value = 0; value < points; ++value) {
      if ((value & ~care) != 0) continue;
      std::uint32_t covers = 0;
      bool within = true;
      for (unsigned x = 0; x < points && within; ++x)
        if ((x & care) == value) {
          within = place[x] >= 0;
          if (within) covers |= 1u << place[x];
        }
      if (within) products.push_back({covers, std::popcount(care)});
    }
  constexpr int kNone = std::numeric_limits<int>::max();
  constexpr int kScale = 64;  // above any count of products
  std::vector<int> cost(std::size_t{1} << ones, kNone);
  cost[0] = 0;
  for (std::uint32_t state = 0; state < cost.size(); ++state) {
    if (cost[state] == kNone) continue;
    for (const Product& p : products) {
      const std::uint32_t next = state | p.covers;
      if (next != state) cost[next] = std::min(cost[next], cost[state] + p.literals * kScale + 1);
    }
  }
  return {cost.back() % kScale, cost.back() / kScale};
}

void ExpectMinimal(std::span<const int> cells, std::uint64_t table) {
  const SimplestForm form = SimplestFormOf(RuleOfCells(cells, table));
  const Counted least = BruteForceMinimum(static_cast<int>(cells.size()), table);
  SCOPED_TRACE(testing::Message() << "table 0x" << std::hex << table << ": " << form.sum);
  EXPECT_EQ(form.literals, least.literals);
  EXPECT_EQ(form.products, least.products);
}

TEST(SimplestForm, HasTheFewestLiteralsThenProductsOfEveryFunctionOfThreeCells) {
  const std::array<int, 3> cells = {0, 3, 6};  // c u 3, spread over the pattern
  for (std::uint32_t table = 0; table < 256; ++table) ExpectMinimal(cells, table);
}

TEST(SimplestForm, HasTheFewestLiteralsThenProductsOfSampledFunctionsOfFourCells) {
  const std::array<int, 4> cells = {1, 2, 4, 5};  // b a 1 2
  std::mt19937 random(11);
  for (int i = 0; i < 300; ++i) ExpectMinimal(cells, random() & 0xFFFFu);
  // Parity and its complement need every minterm; majority-like thresholds share products.
  for (const std::uint32_t table : {0x6996u, 0x9669u, 0xFEE8u, 0xE880u, 0x8000u, 0x7FFFu}) ExpectMinimal(cells, table);
}

// Functions of five cells whose cover needs a real search: taking the
// cheapest column of the most constrained row at every step without
// backtracking misses the minimum of the first row of tables, and pruning
// with twice the bound that rows sharing no column give misses that of the second.
TEST(SimplestForm, HasTheFewestLiteralsThenProductsWhereTheCoverNeedsSearching) {
  const std::array<int, 5> cells = {0, 2, 3, 4, 6};  // c a u 1 3
  for (const std::uint64_t table :
       {0xF29C6847u, 0x93B208F9u, 0xCD4B923Eu, 0x361AFAE7u, 0xD3365153u, 0xE2C84EEBu, 0x3792A9B6u, 0xDB64E4D1u,
        0x6D50FB96u, 0xDC9E7AC4u, 0xBF21D41Bu, 0x577E2C68u, 0x3A93FDE0u, 0x3127F3BCu})
    ExpectMinimal(cells, table);
  std::mt19937 random(13);
  for (int sampled = 0; sampled < 60;) {
    const std::uint32_t table = random();
    if (std::popcount(table) > 17) continue;  // the search's states double with each point
    ExpectMinimal(cells, table);
    ++sampled;
  }
}

TEST(SimplestForm, KnownForms) {
  const struct {
    std::string_view rule;  // an expression the lab reads
    std::string_view sum;
    int products, literals;
    std::string_view cells;
  } cases[] = {
      {"0", "0", 0, 0, ""},
      {"NOT 0", "NOT 0", 1, 0, ""},
      {"a", "a", 1, 1, "a"},
      {"NOT u", "NOT u", 1, 1, "u"},
      {"MAJ(c, b, b)", "b", 1, 1, "b"},
      {"MAJ(c, a, 3)", "(c AND a) OR (c AND 3) OR (a AND 3)", 3, 6, "ca3"},
      {"c XOR 1", "(c AND NOT 1) OR (NOT c AND 1)", 2, 4, "c1"},
      {"u OR NOT u", "NOT 0", 1, 0, ""},
      {"IF b THEN 2 ELSE 3", "(b AND 2) OR (NOT b AND 3)", 2, 4, "b23"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    const SimplestForm form = SimplestFormOf(RuleOfExpression(c.rule));
    EXPECT_EQ(form.sum, c.sum);
    EXPECT_EQ(form.products, c.products);
    EXPECT_EQ(form.literals, c.literals);
    EXPECT_EQ(form.cells, c.cells);
  }
}

TEST(SimplestForm, SizesOfTheClassicTargetAndTheHardCases) {
  const SimplestForm classic = SimplestFormOf(kClassicRule);
  EXPECT_EQ(classic.literals, 13);
  EXPECT_EQ(classic.products, 5);
  EXPECT_EQ(classic.cells, "cau13");

  // Parity has no two minterms in one product: all 64 of seven literals.
  const SimplestForm parity = SimplestFormOf(RuleOf([](int n) { return std::popcount(static_cast<unsigned>(n)) % 2; }));
  EXPECT_EQ(parity.products, 64);
  EXPECT_EQ(parity.literals, 64 * 7);

  // Two selectors, four data cells: one product of three literals per selection.
  const SimplestForm multiplexer = SimplestFormOf(FindNamedRule("multiplexer6")->rule);
  EXPECT_EQ(multiplexer.products, 4);
  EXPECT_EQ(multiplexer.literals, 12);
}

}  // namespace
}  // namespace gep::lab
