#include "expression/truth_table_cache.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace gep {
ExpressedPrefix PrefixOf(const Expression& expression) {
  // Fixed-size work, no branch on the length: a copy of the whole gene, each
  // word masked to the bytes of the prefix it holds, and a hash of independent
  // products; this runs for every expression of every pass.
  ExpressedPrefix prefix;
  const int count = expression.nodeCount;
  prefix.nodeCount = static_cast<std::uint8_t>(count);
  std::memcpy(prefix.words.data(), expression.nodes.data(), sizeof prefix.words);
  std::uint64_t hash = static_cast<std::uint64_t>(count) * 0x9E3779B97F4A7C15u;
  for (std::size_t w = 0; w < prefix.words.size(); ++w) {
    const int bytes = std::clamp(count - 8 * static_cast<int>(w), 0, 8);
    const std::uint64_t mask = bytes == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
    prefix.words[w] &= mask;
    hash += (prefix.words[w] ^ (prefix.words[w] >> 29)) * (0xBF58476D1CE4E5B9u + 2 * w);
  }
  prefix.hash = (hash ^ (hash >> 32)) * 0x94D049BB133111EBu;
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
  // Both are zero past their prefix, so whole words compare.
  if (entry.nodeCount != prefix.nodeCount || entry.words != prefix.words) return std::nullopt;
  return entry.table;
}

void TruthTableCache::Keep(const ExpressedPrefix& prefix, TruthTable table) {
  Entry& entry = entries_[prefix.hash >> shift_];
  entry.words = prefix.words;
  entry.nodeCount = prefix.nodeCount;
  entry.table = table;
}

}  // namespace gep
