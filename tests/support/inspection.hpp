// Views of the program's tables that only tests need: the program itself
// never asks for them, so they live here rather than in src/.
#pragma once

#include <algorithm>
#include <array>

#include "base/rules.hpp"
#include "expression/evaluate.hpp"
#include "expression/translation.hpp"
#include "gep.hpp"
#include "reproduction/selection.hpp"
#include "support/classic_sizes.hpp"

namespace gep::test_support {

// The whole grid of an expression in storage order: level after level, 26
// slots each, "#" where empty.
std::array<char, kLevelSlots> RenderGrid(const Expression& expression);

// One expression's answer to every case, whatever its root; an argument read
// from an empty slot counts as 0. Goes through the population evaluation.
TruthTable EvaluateExpression(const Expression& expression, const CaseColumns& columns);

// Whether the character stands in the terminal part of the alphabet.
constexpr bool IsTerminalSymbol(char symbol) {
  return FunctionTerminalSet.find(symbol, kFunctionCount) != std::string_view::npos;
}

// The smallest individual whose cumulative value reaches the draw.
inline int ParentOfDraw(std::span<const std::int32_t> slots, int draw) {
  return static_cast<int>(std::lower_bound(slots.begin(), slots.end(), draw) - slots.begin());
}

}  // namespace gep::test_support
