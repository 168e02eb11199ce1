// Word programs written by hand for tests and benchmarks: rules whose
// expressions are known, without going through a parser.
#pragma once

#include <array>

#include "expression/word_program.hpp"

namespace gep::test_support {

inline constexpr WordArgument kCellC = 0, kCellA = 2, kCellU = 3, kCellOne = 4, kCellThree = 6;

constexpr WordArgument StepResult(int step) { return static_cast<WordArgument>(kFirstResult + step); }

// A rule that copies one cell (or 0).
inline WordProgram CellProgram(WordArgument cell) { return {{}, cell}; }

// A rule of one function of cells.
inline WordProgram FunctionProgram(char letter, std::array<WordArgument, 3> arguments) {
  WordProgram program;
  program.steps.push_back({letter, arguments});
  program.root = StepResult(0);
  return program;
}

// GKL: IF u THEN MAJ(u, 1, 3) ELSE MAJ(c, a, u)
inline WordProgram GklProgram() {
  WordProgram program;
  program.steps.push_back({'M', {kCellU, kCellOne, kCellThree}});
  program.steps.push_back({'M', {kCellC, kCellA, kCellU}});
  program.steps.push_back({'I', {kCellU, StepResult(0), StepResult(1)}});
  program.root = StepResult(2);
  return program;
}

}  // namespace gep::test_support
