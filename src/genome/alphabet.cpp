#include "genome/alphabet.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

#if defined(__x86_64__)
// Sixteen at a time: an alphabet of up to 32 entries, the classic one of 31
// among them, fits two byte shuffles. A group holding an unknown code goes
// code by code.
constexpr std::size_t kShuffledEntries = 32;

__attribute__((target("ssse3"))) void CodesToSymbolsShuffled(std::span<const Code> codes, std::span<char> symbols,
                                                             std::string_view entries) {
  alignas(16) char alphabet[kShuffledEntries] = {};
  std::memcpy(alphabet, entries.data(), entries.size());
  const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(alphabet));
  const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(alphabet + 16));
  const __m128i one = _mm_set1_epi8(1), fifteen = _mm_set1_epi8(15);
  const __m128i last = _mm_set1_epi8(static_cast<char>(entries.size() - 1));
  std::size_t i = 0;
  for (; i + 16 <= codes.size(); i += 16) {
    // Codes 0 and 129..255 become negative entries, 32..128 entries past the last.
    const __m128i entry = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes.data() + i)), one);
    const __m128i unknown = _mm_or_si128(_mm_cmplt_epi8(entry, _mm_setzero_si128()), _mm_cmpgt_epi8(entry, last));
    if (_mm_movemask_epi8(unknown) != 0) {
      for (std::size_t k = i; k < i + 16; ++k) CodeToSymbol(codes[k], symbols[k], entries);
      continue;
    }
    const __m128i inHigh = _mm_cmpgt_epi8(entry, fifteen);
    const __m128i fromLow = _mm_shuffle_epi8(low, entry);
    const __m128i fromHigh = _mm_shuffle_epi8(high, _mm_and_si128(entry, fifteen));
    const __m128i symbol = _mm_or_si128(_mm_and_si128(inHigh, fromHigh), _mm_andnot_si128(inHigh, fromLow));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(symbols.data() + i), symbol);
  }
  for (; i < codes.size(); ++i) CodeToSymbol(codes[i], symbols[i], entries);
}

// Thirty-two at a time, the same two tables in both halves. An unknown code
// keeps the symbol that was there, by a blend rather than a branch; the last
// group overlaps the one before, which converts its positions alike.
__attribute__((target("avx2"))) void CodesToSymbolsWide(std::span<const Code> codes, std::span<char> symbols,
                                                        std::string_view entries) {
  constexpr std::size_t kWidth = 32;
  if (codes.size() < kWidth) return CodesToSymbolsShuffled(codes, symbols, entries);
  alignas(16) char alphabet[kShuffledEntries] = {};
  std::memcpy(alphabet, entries.data(), entries.size());
  const __m256i low = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(alphabet)));
  const __m256i high = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(alphabet + 16)));
  const __m256i one = _mm256_set1_epi8(1), fifteen = _mm256_set1_epi8(15);
  const __m256i last = _mm256_set1_epi8(static_cast<char>(entries.size() - 1));
  const std::size_t lastGroup = codes.size() - kWidth;
  for (std::size_t i = 0;; i += kWidth) {
    const std::size_t at = std::min(i, lastGroup);
    // Codes 0 and 129..255 become negative entries, 32..128 entries past the last.
    const __m256i entry = _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes.data() + at)), one);
    const __m256i unknown =
        _mm256_or_si256(_mm256_cmpgt_epi8(_mm256_setzero_si256(), entry), _mm256_cmpgt_epi8(entry, last));
    const __m256i symbol = _mm256_blendv_epi8(_mm256_shuffle_epi8(low, entry), _mm256_shuffle_epi8(high, entry),
                                              _mm256_cmpgt_epi8(entry, fifteen));
    auto* out = reinterpret_cast<__m256i*>(symbols.data() + at);
    _mm256_storeu_si256(out, _mm256_blendv_epi8(symbol, _mm256_loadu_si256(out), unknown));
    if (at == lastGroup) return;
  }
}
#endif

}  // namespace

void CodesToSymbols(std::span<const Code> codes, std::span<char> symbols, std::string_view alphabet) {
  CodesToSymbols(codes, symbols, UsedCpuFeatures(), alphabet);
}

void CodesToSymbols(std::span<const Code> codes, std::span<char> symbols, const CpuFeatures& use,
                    std::string_view alphabet) {
  assert(codes.size() == symbols.size());
#if defined(__x86_64__)
  if (use.avx2 && alphabet.size() <= kShuffledEntries) return CodesToSymbolsWide(codes, symbols, alphabet);
  if (use.ssse3 && alphabet.size() <= kShuffledEntries) return CodesToSymbolsShuffled(codes, symbols, alphabet);
#endif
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
