// Selection copies parents, the elite stands in every generation and most
// mutations land where nothing is expressed: many expressions of a pass were
// evaluated before. Their truth tables are kept here, keyed by the expressed
// prefix, which alone decides the value of an expression read without the
// 26-slot cap (its functions take the next unread nodes in breadth-first
// order). Capped expressions are never kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "expression/translation.hpp"
#include "expression/truth_table.hpp"

namespace gep {

// The expressed nodes, zero past the last, and where they hash to.
struct ExpressedPrefix {
  std::array<std::uint64_t, kMaxGeneLength / 8> words{};
  std::uint8_t nodeCount = 0;
  std::uint64_t hash = 0;
};
static_assert(kMaxGeneLength % 8 == 0);

ExpressedPrefix PrefixOf(const Expression& expression);

// A table of one entry per slot: a new prefix takes the place of whatever
// hashed there, so only the recent ones stay. Every table kept holds for the
// columns it was bound to.
class TruthTableCache {
 public:
  // Slots for at least `expressions` prefixes per pass, with room to spare
  // for the pass before.
  explicit TruthTableCache(std::size_t expressions = 0);

  // Forgets every table unless they were evaluated on these columns.
  void Bind(const CaseColumns& columns);
  std::optional<TruthTable> Find(const ExpressedPrefix& prefix) const;
  void Keep(const ExpressedPrefix& prefix, TruthTable table);

 private:
  struct Entry {
    std::array<std::uint64_t, kMaxGeneLength / 8> words{};
    std::uint8_t nodeCount = 0;  // 0: empty, as no kept expression is rejected
    TruthTable table;
  };
  const Entry& SlotOf(const ExpressedPrefix& prefix) const { return entries_[prefix.hash >> shift_]; }

  std::vector<Entry> entries_;
  int shift_ = 64;
  std::optional<CaseColumns> columns_;
};

}  // namespace gep
