#include "lab/analysis/simplest_form.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/symbols.hpp"
#include "expression/truth_table.hpp"

namespace gep::lab {
namespace {

// A product of literals: the pattern bits it fixes (`care`) and their values.
struct Cube {
  std::uint8_t care = 0;
  std::uint8_t value = 0;
};

constexpr int BitOfCell(int cell) { return kCellCount - 1 - cell; }
constexpr int LiteralCount(const Cube& cube) { return std::popcount(static_cast<unsigned>(cube.care)); }

// Fewest literals first, then fewest products: a product costs its literals
// times more than the most products a form can hold, plus one.
using Cost = std::uint32_t;
constexpr Cost kProductsBelow = 256;
static_assert(kPatternCount < kProductsBelow);
constexpr Cost CostOf(const Cube& cube) { return static_cast<Cost>(LiteralCount(cube)) * kProductsBelow + 1; }

constexpr Rule And(const Rule& a, const Rule& b) { return {a.low & b.low, a.high & b.high}; }
constexpr Rule Minus(const Rule& a, const Rule& b) { return {a.low & ~b.low, a.high & ~b.high}; }
constexpr bool Empty(const Rule& r) { return (r.low | r.high) == 0; }
constexpr bool Within(const Rule& a, const Rule& b) { return Empty(Minus(a, b)); }

// The patterns where each cell is 1, by pattern bit.
inline constexpr std::array<Rule, kCellCount> kPatternsWithBit = [] {
  std::array<Rule, kCellCount> with{};
  for (int bit = 0; bit < kCellCount; ++bit)
    with[static_cast<std::size_t>(bit)] = RuleOf([bit](int n) { return (n >> bit) & 1; });
  return with;
}();

Rule PatternsOf(const Cube& cube) {
  Rule patterns{~std::uint64_t{0}, ~std::uint64_t{0}};
  for (int bit = 0; bit < kCellCount; ++bit) {
    if (!((cube.care >> bit) & 1)) continue;
    const Rule& with = kPatternsWithBit[static_cast<std::size_t>(bit)];
    patterns = (cube.value >> bit) & 1 ? And(patterns, with) : Minus(patterns, with);
  }
  return patterns;
}

// Cells in column order, each plain before negated; a product that is a
// prefix of another comes first. The order of the sum and of the search.
bool ReadsBefore(const Cube& x, const Cube& y) {
  for (int cell = 0; cell < kCellCount; ++cell) {
    const unsigned bit = 1u << BitOfCell(cell);
    const bool inX = (x.care & bit) != 0;
    const bool inY = (y.care & bit) != 0;
    if (inX != inY) return inX;  // the one holding the earlier cell reads first
    if (inX && (x.value & bit) != (y.value & bit)) return (x.value & bit) != 0;
  }
  return false;
}

// Quine-McCluskey collapsed into one pass: of the 3^7 products, those within
// the rule from which no literal can be dropped.
std::vector<Cube> PrimeImplicants(const Rule& on) {
  std::vector<Cube> primes;
  for (unsigned care = 0; care < kPatternCount; ++care) {
    for (unsigned value = care;; value = (value - 1) & care) {
      const Cube cube{static_cast<std::uint8_t>(care), static_cast<std::uint8_t>(value)};
      if (Within(PatternsOf(cube), on)) {
        bool prime = true;
        for (unsigned rest = care; rest != 0 && prime; rest &= rest - 1) {
          const unsigned bit = rest & (~rest + 1);
          const Cube wider{static_cast<std::uint8_t>(care & ~bit), static_cast<std::uint8_t>(value & ~bit)};
          prime = !Within(PatternsOf(wider), on);
        }
        if (prime) primes.push_back(cube);
      }
      if (value == 0) break;
    }
  }
  std::sort(primes.begin(), primes.end(), [](const Cube& x, const Cube& y) {
    if (CostOf(x) != CostOf(y)) return CostOf(x) < CostOf(y);
    return ReadsBefore(x, y);
  });
  return primes;
}

struct Column {
  Rule covers;
  Cost cost;
};

// The exact cover of the rule's patterns by prime implicants: reduction by
// essential columns and row and column dominance, then branch and bound with
// a bound from rows that share no column.
struct CoverSearch {
  std::vector<Column> columns;  // in the order of the primes, which breaks ties
  Cost bestCost = std::numeric_limits<Cost>::max();
  std::vector<int> best;

  void Solve(Rule uncovered, std::vector<int> active, Cost spent, std::vector<int> chosen) {
    if (!Reduce(uncovered, active, spent, chosen)) return;
    if (spent >= bestCost) return;
    if (Empty(uncovered)) {
      bestCost = spent;
      best = chosen;
      return;
    }
    const std::vector<int> rows = RowsOf(uncovered);
    const auto rowColumns = RowColumns(rows, active);
    const Cost bound = std::max(DisjointRowsBound(rows, active, rowColumns), SharedCostBound(uncovered, active));
    if (spent + bound >= bestCost) return;

    // Branch on the row with fewest columns: one of them is in every cover.
    std::size_t pick = 0;
    int fewest = std::numeric_limits<int>::max();
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (const int n = CountBits(rowColumns[r]); n < fewest) fewest = n, pick = r;
    std::vector<int> options;
    for (std::size_t k = 0; k < active.size(); ++k)
      if (rowColumns[pick][k / 64] & Bit(k)) options.push_back(active[k]);
    std::vector<int> remaining = active;
    for (const int c : options) {
      // Later branches leave out the columns earlier ones tried.
      std::erase(remaining, c);
      const Column& column = columns[static_cast<std::size_t>(c)];
      std::vector<int> with = chosen;
      with.push_back(c);
      Solve(Minus(uncovered, column.covers), remaining, spent + column.cost, std::move(with));
    }
  }

 private:
  static std::uint64_t Bit(std::size_t k) { return std::uint64_t{1} << (k % 64); }
  static int CountBits(const std::vector<std::uint64_t>& set) {
    int n = 0;
    for (const std::uint64_t w : set) n += CountOnes(w);
    return n;
  }
  static bool SubsetOf(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] & ~b[i]) return false;
    return true;
  }
  static std::vector<int> RowsOf(const Rule& set) {
    std::vector<int> rows;
    for (int n = 0; n < kPatternCount; ++n)
      if (set.Output(n)) rows.push_back(n);
    return rows;
  }

  // Until nothing changes: drops columns that cover no open row or that
  // another as cheap covers more, takes the only column of a row, and drops
  // a row whose columns all cover another row too, since covering it covers
  // that one. False when a row has no column left.
  bool Reduce(Rule& uncovered, std::vector<int>& active, Cost& spent, std::vector<int>& chosen) const {
    for (bool changed = true; changed;) {
      changed = false;
      std::erase_if(active, [&](int c) { return Empty(And(columns[static_cast<std::size_t>(c)].covers, uncovered)); });

      std::vector<Rule> open(active.size());
      std::vector<int> openCount(active.size());
      for (std::size_t k = 0; k < active.size(); ++k) {
        open[k] = And(columns[static_cast<std::size_t>(active[k])].covers, uncovered);
        openCount[k] = CountOnes(open[k].low) + CountOnes(open[k].high);
      }
      std::vector<bool> dropped(active.size(), false);
      for (std::size_t j = 0; j < active.size(); ++j) {
        const Cost qCost = columns[static_cast<std::size_t>(active[j])].cost;
        for (std::size_t i = 0; i < active.size() && !dropped[j]; ++i) {
          if (i == j || dropped[i] || openCount[i] < openCount[j]) continue;
          if (columns[static_cast<std::size_t>(active[i])].cost > qCost || !Within(open[j], open[i])) continue;
          // Of two alike the earlier stays.
          const bool same = openCount[i] == openCount[j] && columns[static_cast<std::size_t>(active[i])].cost == qCost;
          if (!same || i < j) dropped[j] = true;
        }
      }
      std::vector<int> kept;
      for (std::size_t k = 0; k < active.size(); ++k)
        if (!dropped[k]) kept.push_back(active[k]);
      changed = kept.size() != active.size();
      active = std::move(kept);

      const std::vector<int> rows = RowsOf(uncovered);
      const auto rowColumns = RowColumns(rows, active);
      std::vector<int> essential;
      for (std::size_t r = 0; r < rows.size(); ++r) {
        const int count = CountBits(rowColumns[r]);
        if (count == 0) return false;
        if (count > 1) continue;
        std::size_t k = 0;
        while (!(rowColumns[r][k / 64] & Bit(k))) ++k;
        if (std::find(essential.begin(), essential.end(), active[k]) == essential.end()) essential.push_back(active[k]);
      }
      for (const int c : essential) {
        chosen.push_back(c);
        spent += columns[static_cast<std::size_t>(c)].cost;
        uncovered = Minus(uncovered, columns[static_cast<std::size_t>(c)].covers);
        std::erase(active, c);
      }
      if (!essential.empty()) {
        changed = true;
        continue;  // the tables above no longer hold
      }

      std::vector<bool> gone(rows.size(), false);
      for (std::size_t a = 0; a < rows.size(); ++a) {
        if (gone[a]) continue;
        for (std::size_t b = 0; b < rows.size(); ++b) {
          if (a == b || gone[b] || !SubsetOf(rowColumns[a], rowColumns[b])) continue;
          gone[b] = true;
          Rule one;
          one.Set(rows[b]);
          uncovered = Minus(uncovered, one);
          changed = true;
        }
      }
    }
    return true;
  }

  std::vector<std::vector<std::uint64_t>> RowColumns(const std::vector<int>& rows,
                                                     const std::vector<int>& active) const {
    const std::size_t words = (active.size() + 63) / 64;
    std::vector<std::vector<std::uint64_t>> rowColumns(rows.size(), std::vector<std::uint64_t>(words, 0));
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t k = 0; k < active.size(); ++k)
        if (columns[static_cast<std::size_t>(active[k])].covers.Output(rows[r])) rowColumns[r][k / 64] |= Bit(k);
    return rowColumns;
  }

  // Each column's cost shared out among the open rows it covers: every row
  // pays at least the least share of a column that covers it.
  Cost SharedCostBound(const Rule& uncovered, const std::vector<int>& active) const {
    std::array<double, kPatternCount> least;
    least.fill(std::numeric_limits<double>::infinity());
    for (const int c : active) {
      const Column& column = columns[static_cast<std::size_t>(c)];
      const Rule open = And(column.covers, uncovered);
      const double share = static_cast<double>(column.cost) / (CountOnes(open.low) + CountOnes(open.high));
      for (int n = 0; n < kPatternCount; ++n)
        if (open.Output(n)) least[static_cast<std::size_t>(n)] = std::min(least[static_cast<std::size_t>(n)], share);
    }
    double total = 0.0;
    for (int n = 0; n < kPatternCount; ++n)
      if (uncovered.Output(n)) total += least[static_cast<std::size_t>(n)];
    // Costs are whole: a total a rounding error above one is that one.
    return static_cast<Cost>(std::ceil(total - 1e-6));
  }

  // Rows that share no column each need a column of their own.
  Cost DisjointRowsBound(const std::vector<int>& rows, const std::vector<int>& active,
                         const std::vector<std::vector<std::uint64_t>>& rowColumns) const {
    std::vector<std::size_t> order(rows.size());
    for (std::size_t r = 0; r < order.size(); ++r) order[r] = r;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return CountBits(rowColumns[x]) < CountBits(rowColumns[y]); });
    std::vector<std::uint64_t> taken(rowColumns.empty() ? 0 : rowColumns[0].size(), 0);
    Cost bound = 0;
    for (const std::size_t r : order) {
      bool disjoint = true;
      for (std::size_t w = 0; w < taken.size() && disjoint; ++w) disjoint = (taken[w] & rowColumns[r][w]) == 0;
      if (!disjoint) continue;
      Cost cheapest = std::numeric_limits<Cost>::max();
      for (std::size_t k = 0; k < active.size(); ++k)
        if (rowColumns[r][k / 64] & Bit(k))
          cheapest = std::min(cheapest, columns[static_cast<std::size_t>(active[k])].cost);
      bound += cheapest;
      for (std::size_t w = 0; w < taken.size(); ++w) taken[w] |= rowColumns[r][w];
    }
    return bound;
  }
};

std::string ProductText(const Cube& cube) {
  std::string text;
  for (int cell = 0; cell < kCellCount; ++cell) {
    const unsigned bit = 1u << BitOfCell(cell);
    if (!(cube.care & bit)) continue;
    if (!text.empty()) text += " AND ";
    if (!(cube.value & bit)) text += "NOT ";
    text += kCellLetters[static_cast<std::size_t>(cell)];
  }
  if (LiteralCount(cube) > 1) {
    text.insert(text.begin(), '(');
    text.push_back(')');
  }
  return text;
}

}  // namespace

SimplestForm SimplestFormOf(const Rule& rule) {
  if (Empty(rule)) return {.sum = std::string(1, '0'), .products = 0, .literals = 0, .cells = {}};
  SimplestForm form;
  form.cells = CellsOf(rule);
  const std::vector<Cube> primes = PrimeImplicants(rule);
  CoverSearch search;
  std::vector<int> all;
  for (const Cube& prime : primes) {
    search.columns.push_back({PatternsOf(prime), CostOf(prime)});
    all.push_back(static_cast<int>(all.size()));
  }
  search.Solve(rule, std::move(all), 0, {});

  std::vector<Cube> products;
  for (const int c : search.best) products.push_back(primes[static_cast<std::size_t>(c)]);
  std::sort(products.begin(), products.end(), ReadsBefore);
  form.products = static_cast<int>(products.size());
  for (const Cube& product : products) {
    form.literals += LiteralCount(product);
    if (!form.sum.empty()) form.sum += " OR ";
    form.sum += product.care == 0 ? "NOT 0" : ProductText(product);
  }
  return form;
}

}  // namespace gep::lab
