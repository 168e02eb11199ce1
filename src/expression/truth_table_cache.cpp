#include "expression/truth_table_cache.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace gep {
namespace {

constexpr int WordsOf(int nodeCount) { return (nodeCount + 7) / 8; }

}  // namespace

ExpressedPrefix PrefixOf(const Expression& expression) {
  ExpressedPrefix prefix;
  const int count = expression.nodeCount;
  prefix.nodeCount = static_cast<std::uint8_t>(count);
  // Words past the prefix stay zero; the last one keeps only the prefix's bytes.
  const int words = WordsOf(count);
  std::memcpy(prefix.words.data(), expression.nodes.data(), static_cast<std::size_t>(words) * 8);
  if (count % 8 != 0) prefix.words[static_cast<std::size_t>(words - 1)] &= ~std::uint64_t{0} >> (64 - 8 * (count % 8));
  std::uint64_t hash = static_cast<std::uint64_t>(count);
  for (int w = 0; w < words; ++w) hash = (hash + prefix.words[static_cast<std::size_t>(w)]) * 0x9E3779B97F4A7C15u;
  prefix.hash = hash ^ (hash >> 29);
  return prefix;
}

TruthTableCache::TruthTableCache(std::size_t expressions) {
  // Four slots per expression of a pass keep most of two passes' prefixes.
  const std::size_t slots = std::bit_ceil(std::max<std::size_t>(4 * expressions, 64));
  entries_.resize(slots);
  shift_ = 64 - std::countr_zero(slots);
}

void TruthTableCache::Bind(const CaseColumns& columns) {
  if (columns_ == columns) return;
  std::fill(entries_.begin(), entries_.end(), Entry{});
  columns_ = columns;
}

std::optional<TruthTable> TruthTableCache::Find(const ExpressedPrefix& prefix) const {
  const Entry& entry = SlotOf(prefix);
  if (entry.nodeCount != prefix.nodeCount) return std::nullopt;
  for (int w = 0; w < WordsOf(prefix.nodeCount); ++w)
    if (entry.words[static_cast<std::size_t>(w)] != prefix.words[static_cast<std::size_t>(w)]) return std::nullopt;
  return entry.table;
}

void TruthTableCache::Keep(const ExpressedPrefix& prefix, TruthTable table) {
  Entry& entry = entries_[prefix.hash >> shift_];
  entry.words = prefix.words;
  entry.nodeCount = prefix.nodeCount;
  entry.table = table;
}

}  // namespace gep
