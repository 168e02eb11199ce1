// The two forms of a symbol: its character and its integer code.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/kernel_choice.hpp"
#include "base/rules.hpp"
#include "base/symbols.hpp"
#include "gep.hpp"

namespace gep {

// Codes 1..F are the function entries of the shape's alphabet, F+1..F+7 its terminals.
inline constexpr bool IsTerminalCode(Code code, const Shape& shape) {
  return code > shape.functionCount && code <= shape.SymbolCount();
}

// Arity by character, from the symbol table; 0 for anything that is no function.
inline constexpr std::array<std::uint8_t, 256> kArity = [] {
  std::array<std::uint8_t, 256> arity{};
  for (const Symbol& s : kSymbols) arity[static_cast<unsigned char>(s.letter)] = s.arity;
  return arity;
}();

// The weighted alphabet holds functions only before kFunctionCount and cells
// only after it, and nothing the symbol table does not describe.
static_assert([] {
  for (std::size_t i = 0; i < FunctionTerminalSet.size(); ++i) {
    const int row = SymbolRow(FunctionTerminalSet[i]);
    if (row == kNoSymbol) return false;
    if ((kSymbols[static_cast<std::size_t>(row)].arity != 0) != (i < kFunctionCount)) return false;
  }
  return FunctionTerminalSet.size() == kSymbolCount;
}());

inline constexpr int Arity(char symbol) { return kArity[static_cast<unsigned char>(symbol)]; }

// The character of the entry holding the code; an unknown code leaves the
// target as it was.
inline constexpr void CodeToSymbol(Code code, char& target, std::string_view alphabet) {
  if (code >= 1 && code <= static_cast<int>(alphabet.size())) target = alphabet[static_cast<std::size_t>(code - 1)];
}

// The code of the first entry holding the character, so always its lowest code;
// an unknown character leaves the target as it was.
inline constexpr void SymbolToCode(char symbol, Code& target, std::string_view alphabet) {
  const auto entry = alphabet.find(symbol);
  if (entry != std::string_view::npos) target = static_cast<Code>(entry + 1);
}

// `kernels` names the implementation; tests that compare the paths hand in
// others than the process's.
void CodesToSymbols(std::span<const Code> codes, std::span<char> symbols, std::string_view alphabet,
                    const Kernels& kernels = ChosenKernels());
void SymbolsToCodes(std::span<const char> symbols, std::span<Code> codes, std::string_view alphabet);

}  // namespace gep
