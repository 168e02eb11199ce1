#include "fitness/table_automaton.hpp"

#include <algorithm>
#include <stdexcept>

namespace gep {

Row StepRow(const Rule& rule, std::span<const std::uint8_t> row) {
  const int n = static_cast<int>(row.size());
  // Three cells of margin each side: the ring's wrap-around as a copy.
  Row padded(row.size() + 6);
  for (int i = -3; i < n + 3; ++i)
    padded[static_cast<std::size_t>(i + 3)] = row[static_cast<std::size_t>(((i % n) + n) % n)];
  Row next(row.size());
  for (int i = 0; i < n; ++i) {
    int pattern = 0;
    for (int k = 0; k < 7; ++k) pattern = 2 * pattern + padded[static_cast<std::size_t>(i + k)];
    next[static_cast<std::size_t>(i)] = rule.Output(pattern);
  }
  return next;
}

std::vector<Row> RowHistory(const Rule& rule, const Row& row, int steps) {
  std::vector<Row> history{row};
  for (int t = 0; t < steps; ++t) history.push_back(StepRow(rule, history.back()));
  return history;
}

RowEnd ClassifyRow(const Rule& rule, Row row, int steps) {
  if (row.size() % 2 == 0) throw std::invalid_argument("the density task needs an odd number of cells");
  const auto ones = static_cast<std::size_t>(std::count(row.begin(), row.end(), 1));
  const std::uint8_t majority = 2 * ones > row.size();
  const bool keepsZeros = !rule.Output(0), keepsOnes = rule.Output(kPatternCount - 1);
  Row saved = row;
  for (int t = 0;; ++t) {
    if (t > 0) row = StepRow(rule, row);
    const bool allOnes = std::all_of(row.begin(), row.end(), [](std::uint8_t c) { return c == 1; });
    const bool allZeros = std::all_of(row.begin(), row.end(), [](std::uint8_t c) { return c == 0; });
    if ((allOnes && keepsOnes) || (allZeros && keepsZeros))
      return {row[0] == majority ? RowOutcome::kCorrect : RowOutcome::kWrongUniform, t};
    if (t > 0 && row == saved) return {RowOutcome::kCycling, t};
    if (IsCheckpoint(t)) saved = row;
    if (t == steps) return {RowOutcome::kUnsettled, t};
  }
}

}  // namespace gep
