#include "genome/alphabet.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

#include "genome/codes_to_symbols_kernels.hpp"

namespace gep {
namespace {

// Known codes only: a plain table lookup, eight characters per store.
void KnownCodesToSymbols(std::span<const Code> codes, std::span<char> symbols, std::string_view alphabet) {
  std::size_t i = 0;
  for (; i + 8 <= codes.size(); i += 8) {
    std::uint64_t word = 0;
    for (std::size_t j = 0; j < 8; ++j)
      word |= std::uint64_t{static_cast<unsigned char>(alphabet[static_cast<std::size_t>(codes[i + j] - 1)])}
              << (8 * j);
    std::memcpy(symbols.data() + i, &word, sizeof word);
  }
  for (; i < codes.size(); ++i) symbols[i] = alphabet[static_cast<std::size_t>(codes[i] - 1)];
}

}  // namespace

void CodesToSymbols(std::span<const Code> codes, std::span<char> symbols, std::string_view alphabet,
                    const Kernels& kernels) {
  assert(codes.size() == symbols.size());
  if (alphabet.size() <= kShuffledEntries) {
    if (kernels.codesToSymbols == KernelPath::kAvx2) return CodesToSymbolsAvx2(codes, symbols, alphabet);
    if (kernels.codesToSymbols == KernelPath::kSsse3) return CodesToSymbolsSsse3(codes, symbols, alphabet);
  }
  // The operators only ever store known codes; checking them all first lets
  // the conversion itself be a plain table lookup.
  std::uint32_t unknown = 0;
  for (const Code code : codes) unknown |= static_cast<std::uint32_t>(code) - 1u >= alphabet.size();
  if (unknown == 0) return KnownCodesToSymbols(codes, symbols, alphabet);
  for (std::size_t i = 0; i < codes.size(); ++i) CodeToSymbol(codes[i], symbols[i], alphabet);
}

void SymbolsToCodes(std::span<const char> symbols, std::span<Code> codes, std::string_view alphabet) {
  assert(codes.size() == symbols.size());
  // Each character's lowest code, 0 for one the alphabet lacks: the later
  // entries are written first, and the earlier ones over them.
  std::array<Code, 256> lowest{};
  for (std::size_t entry = alphabet.size(); entry-- > 0;)
    lowest[static_cast<unsigned char>(alphabet[entry])] = static_cast<Code>(entry + 1);
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const Code code = lowest[static_cast<unsigned char>(symbols[i])];
    codes[i] = code != 0 ? code : codes[i];
  }
}

}  // namespace gep
