#include "genome/alphabet.hpp"

#include <cassert>

namespace gep {

void CodesToSymbols(std::span<const std::int32_t> codes, std::span<char> symbols) {
  assert(codes.size() == symbols.size());
  // Branch-free: an unknown code selects the character already there.
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const auto code = static_cast<std::uint32_t>(codes[i]) - 1u;
    const char known = FunctionTerminalSet[code < kSymbolCount ? code : 0];
    symbols[i] = code < kSymbolCount ? known : symbols[i];
  }
}

void SymbolsToCodes(std::span<const char> symbols, std::span<std::int32_t> codes) {
  assert(codes.size() == symbols.size());
  for (std::size_t i = 0; i < symbols.size(); ++i) SymbolToCode(symbols[i], codes[i]);
}

}  // namespace gep
