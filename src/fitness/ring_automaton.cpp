#include "fitness/ring_automaton.hpp"

#include <stdexcept>
#include <vector>

namespace gep {
namespace {

// Rows with more 1s than 0s: the cells added up bit-sliced, one count per
// row, then compared with half the cells.
TruthTable MajorityOnes(std::span<const TruthTable> cells) {
  std::array<TruthTable, 32> plane{};
  for (const TruthTable& cell : cells) {
    TruthTable carry = cell;
    for (std::size_t k = 0; carry != TruthTable{}; ++k) {
      const TruthTable sum = plane[k] ^ carry;
      carry = plane[k] & carry;
      plane[k] = sum;
    }
  }
  TruthTable majority;
  const std::uint64_t half = cells.size() / 2;
  for (int r = 0; r < 128; ++r) {
    std::uint64_t count = 0;
    for (std::size_t k = 0; k < plane.size(); ++k) count |= std::uint64_t{plane[k].Bit(r)} << k;
    if (count > half) majority.Set(r);
  }
  return majority;
}

// The ring's wrap-around: cells N-3..N-1 before cell 0, cells 0..2 after N-1.
void WrapMargins(std::vector<TruthTable>& withMargins) {
  const std::size_t n = withMargins.size() - 6;
  for (std::size_t k = 0; k < 3; ++k) {
    withMargins[k] = withMargins[n + k];
    withMargins[n + 3 + k] = withMargins[3 + k];
  }
}

}  // namespace

OutcomeCounts BlockOutcomes::Counts() const {
  return {static_cast<std::uint64_t>(CountOnes(correct)), static_cast<std::uint64_t>(CountOnes(wrongUniform)),
          static_cast<std::uint64_t>(CountOnes(cycling)), static_cast<std::uint64_t>(CountOnes(unsettled))};
}

BlockOutcomes ClassifyBlock(const WordProgram& program, const Rule& rule, std::span<const TruthTable> initial,
                            TruthTable inUse, int steps, const Kernels& kernels) {
  const std::size_t n = initial.size();
  if (n % 2 == 0) throw std::invalid_argument("the density task needs an odd number of cells");
  const TruthTable majority = MajorityOnes(initial);
  const TruthTable keepsZeros = rule.Output(0) ? TruthTable{} : ~TruthTable{};
  const TruthTable keepsOnes = rule.Output(kPatternCount - 1) ? ~TruthTable{} : TruthTable{};
  std::vector<TruthTable> state(n + 6), next(n + 6);
  std::copy(initial.begin(), initial.end(), state.begin() + 3);
  WrapMargins(state);
  std::vector<TruthTable> saved(initial.begin(), initial.end());
  BlockOutcomes out;
  TruthTable ended;
  for (int t = 0;; ++t) {
    if (t > 0) {
      StepWords(program, state, std::span(next).subspan(3, n), kernels);
      WrapMargins(next);
      state.swap(next);
    }
    // Which rows are uniform, and which are back where they were.
    TruthTable all = ~TruthTable{}, any, changed;
    for (std::size_t i = 0; i < n; ++i) {
      const TruthTable cell = state[i + 3];
      all = all & cell;
      any = any | cell;
      changed = changed | (cell ^ saved[i]);
    }
    const TruthTable settled = ((all & keepsOnes) | (~any & keepsZeros)) & inUse & ~ended;
    const TruthTable right = settled & ((all & majority) | (~any & ~majority));
    out.correct = out.correct | right;
    out.wrongUniform = out.wrongUniform | (settled & ~right);
    ended = ended | settled;
    if (t > 0) {
      const TruthTable cycling = ~changed & inUse & ~ended;
      out.cycling = out.cycling | cycling;
      ended = ended | cycling;
    }
    if ((ended & inUse) == inUse || t == steps) {
      out.unsettled = inUse & ~ended;
      out.stepsRun = t;
      return out;
    }
    if (IsCheckpoint(t))
      std::copy(state.begin() + 3, state.begin() + 3 + static_cast<std::ptrdiff_t>(n), saved.begin());
  }
}

}  // namespace gep
