// The implementations of codes to symbols besides the portable one, each in
// a file of its own so that no code built for one instruction set is shared
// with another. Internal to src/genome: CodesToSymbols picks one by the kernel
// table.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "genome/alphabet.hpp"

namespace gep {

// An alphabet of up to 32 entries, the classic one of 31 among them, fits two
// byte shuffles: the vector paths take only those.
inline constexpr std::size_t kShuffledEntries = 32;

void CodesToSymbolsSsse3(std::span<const Code> codes, std::span<char> symbols, std::string_view entries);
void CodesToSymbolsAvx2(std::span<const Code> codes, std::span<char> symbols, std::string_view entries);

}  // namespace gep
