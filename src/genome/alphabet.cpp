#include "genome/alphabet.hpp"

#include <cassert>

namespace gep {

void CodesToSymbols(std::span<const std::int32_t> codes, std::span<char> symbols) {
  assert(codes.size() == symbols.size());
  // The operators only ever store known codes; checking them all first lets
  // the conversion itself be a plain table lookup.
  std::uint32_t unknown = 0;
  for (const std::int32_t code : codes) unknown |= static_cast<std::uint32_t>(code - 1) >= kSymbolCount;
  if (unknown == 0) {
    for (std::size_t i = 0; i < codes.size(); ++i)
      symbols[i] = FunctionTerminalSet[static_cast<std::size_t>(codes[i] - 1)];
    return;
  }
  for (std::size_t i = 0; i < codes.size(); ++i) CodeToSymbol(codes[i], symbols[i]);
}

void SymbolsToCodes(std::span<const char> symbols, std::span<std::int32_t> codes) {
  assert(codes.size() == symbols.size());
  for (std::size_t i = 0; i < symbols.size(); ++i) SymbolToCode(symbols[i], codes[i]);
}

}  // namespace gep
