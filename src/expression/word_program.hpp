// A rule's expression as a straight-line program over whole words, so that
// one pass computes a cell for 128 rows at once: bit r of every word belongs
// to row r. The functions are the symbol table's, evaluated by the same
// polynomials as the fitness cases, on the evaluation kernel's paths.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/kernel_choice.hpp"
#include "base/target_rule.hpp"
#include "expression/translation.hpp"
#include "expression/truth_table.hpp"

namespace gep {

// What a step's argument reads: a cell by its column (0..6, c to 3), the
// constant 0 (an argument from an empty slot), or the result of an earlier
// step, kFirstResult + its index.
using WordArgument = std::uint16_t;
inline constexpr WordArgument kZeroArgument = kCellCount;
inline constexpr WordArgument kFirstResult = kCellCount + 1;

struct WordStep {
  char function;  // a function's letter from the symbol table
  std::array<WordArgument, 3> arguments{kZeroArgument, kZeroArgument, kZeroArgument};  // unused ones read 0
};

struct WordProgram {
  std::vector<WordStep> steps;  // each reads only cells, 0 and earlier steps
  WordArgument root = kZeroArgument;
};

// The program of one expressed gene, as evaluation reads it (capped levels
// included). A rejected expression has no program: its answer is all 0.
WordProgram ProgramOfExpression(const Expression& expression);
// An individual's genes joined by `linking` in gene order: ((g0 L g1) L g2)...
WordProgram ProgramOfGenes(std::span<const Expression> genes, char linking);

// The words of one step: cell i's next state for i in [0, next.size()), from
// `withMargins`, which holds cells -3 .. next.size() + 2 (three cells of
// margin on each side, so that a ring's wrap-around is the caller's copy).
void StepWords(const WordProgram& program, std::span<const TruthTable> withMargins, std::span<TruthTable> next,
               const Kernels& kernels = ChosenKernels());

// The rule the program computes: evaluated once on the 128 patterns.
Rule RuleOfProgram(const WordProgram& program);

}  // namespace gep
