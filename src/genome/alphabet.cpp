#include "genome/alphabet.hpp"

#include <cassert>
#include <cstring>

namespace gep {

void CodesToSymbols(std::span<const std::int32_t> codes, std::span<char> symbols) {
  assert(codes.size() == symbols.size());
  // The operators only ever store known codes; checking them all first lets
  // the conversion itself be a plain table lookup.
  std::uint32_t unknown = 0;
  for (const std::int32_t code : codes) unknown |= static_cast<std::uint32_t>(code) - 1u >= kSymbolCount;
  if (unknown == 0) {
    // Eight characters gathered into one word per store.
    std::size_t i = 0;
    for (; i + 8 <= codes.size(); i += 8) {
      std::uint64_t word = 0;
      for (std::size_t j = 0; j < 8; ++j)
        word |= std::uint64_t{static_cast<unsigned char>(FunctionTerminalSet[static_cast<std::size_t>(codes[i + j] - 1)])}
                << (8 * j);
      std::memcpy(symbols.data() + i, &word, sizeof word);
    }
    for (; i < codes.size(); ++i) symbols[i] = FunctionTerminalSet[static_cast<std::size_t>(codes[i] - 1)];
    return;
  }
  for (std::size_t i = 0; i < codes.size(); ++i) CodeToSymbol(codes[i], symbols[i]);
}

void SymbolsToCodes(std::span<const char> symbols, std::span<std::int32_t> codes) {
  assert(codes.size() == symbols.size());
  for (std::size_t i = 0; i < symbols.size(); ++i) SymbolToCode(symbols[i], codes[i]);
}

}  // namespace gep
