// A word program's pass over a ring's cells, built into each implementation's
// file on its own (an anonymous namespace), as evaluation's steps are.
// Internal to src/expression: StepWords picks an implementation by the
// evaluation kernel's entry.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "base/symbols.hpp"
#include "expression/polynomial.hpp"
#include "expression/word_program.hpp"

namespace gep {

void StepWordsPortable(const WordProgram& program, std::span<const TruthTable> withMargins, std::span<TruthTable> next);
void StepWordsAvx2(const WordProgram& program, std::span<const TruthTable> withMargins, std::span<TruthTable> next);

namespace {

// Cells a pass takes at once: every step of the program runs over all of them
// before the next, so each step's function is chosen once per chunk and its
// loop over the chunk's words is one the compiler vectorises.
inline constexpr std::size_t kChunkCells = 32;
inline constexpr std::size_t kChunkWords = 2 * kChunkCells;
using ChunkWords = std::array<std::uint64_t, kChunkWords>;

// Programs of up to this many steps keep their results on the stack.
inline constexpr std::size_t kStackSteps = 40;

// The polynomial of symbol row `row` as constants, so that each function's
// loop computes only what its own terms need.
template <std::size_t kRow>
inline constexpr std::array<std::uint64_t, 7> kWordPolynomial = [] {
  std::array<std::uint64_t, 7> k{};
  for (std::size_t t = 0; t < 7; ++t) k[t] = kSymbols[kRow].operation[t] ? ~std::uint64_t{0} : 0;
  return k;
}();

template <std::size_t kRow>
[[gnu::always_inline]] inline void ApplyOverWords(const std::uint64_t* __restrict x, const std::uint64_t* __restrict y,
                                                  const std::uint64_t* __restrict z, std::uint64_t* __restrict out,
                                                  std::size_t words) {
  for (std::size_t w = 0; w < words; ++w) ApplyPolynomial(kWordPolynomial<kRow>, x[w], y[w], z[w], out[w]);
}

// One function over a chunk, chosen by its letter among the symbol table's
// functions.
template <std::size_t... kRows>
[[gnu::always_inline]] inline void ApplyFunction(char letter, const std::uint64_t* x, const std::uint64_t* y,
                                                 const std::uint64_t* z, std::uint64_t* out, std::size_t words,
                                                 std::index_sequence<kRows...>) {
  ((kSymbols[kCellCount + kRows].letter == letter ? (ApplyOverWords<kCellCount + kRows>(x, y, z, out, words), true)
                                                  : false) ||
   ...);
}

[[gnu::always_inline]] inline void PassOverCells(const WordProgram& program, std::span<const TruthTable> withMargins,
                                                 std::span<TruthTable> next) {
  static_assert(sizeof(TruthTable) == 2 * sizeof(std::uint64_t));
  const std::size_t steps = program.steps.size();
  std::array<ChunkWords, kStackSteps> onStack;
  std::vector<ChunkWords> onHeap(steps > kStackSteps ? steps : 0);
  ChunkWords* results = steps > kStackSteps ? onHeap.data() : onStack.data();
  static constexpr ChunkWords kZeros{};
  const auto* cells = reinterpret_cast<const std::uint64_t*>(withMargins.data());
  for (std::size_t first = 0; first < next.size(); first += kChunkCells) {
    const std::size_t count = std::min(kChunkCells, next.size() - first);
    const std::size_t words = 2 * count;
    // Cell column k of the chunk's first cell is cell first + k - 3, which
    // stands at withMargins[first + k].
    const auto words_of = [&](WordArgument a) -> const std::uint64_t* {
      if (a < kCellCount) return cells + 2 * (first + a);
      if (a == kZeroArgument) return kZeros.data();
      return results[a - kFirstResult].data();
    };
    for (std::size_t s = 0; s < steps; ++s) {
      const WordStep& step = program.steps[s];
      ApplyFunction(step.function, words_of(step.arguments[0]), words_of(step.arguments[1]),
                    words_of(step.arguments[2]), results[s].data(), words,
                    std::make_index_sequence<kSymbols.size() - kCellCount>{});
    }
    std::memcpy(static_cast<void*>(next.data() + first), words_of(program.root), words * sizeof(std::uint64_t));
  }
}

}  // namespace
}  // namespace gep
