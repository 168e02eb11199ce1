// Codes to symbols with AVX2. Built for it on x86-64 only; elsewhere the
// kernel table never picks it.
#include <algorithm>
#include <cstring>

#include "genome/codes_to_symbols_kernels.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

namespace gep {

// Thirty-two at a time, the same two tables in both halves. An unknown code
// keeps the symbol that was there, by a blend rather than a branch; the last
// group overlaps the one before, which converts its positions alike.
__attribute__((target("avx2"))) void CodesToSymbolsAvx2(std::span<const Code> codes, std::span<char> symbols,
                                                        std::string_view entries) {
  constexpr std::size_t kWidth = 32;
  if (codes.size() < kWidth) return CodesToSymbolsSsse3(codes, symbols, entries);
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

}  // namespace gep

#else

namespace gep {

void CodesToSymbolsAvx2(std::span<const Code> codes, std::span<char> symbols, std::string_view entries) {
  CodesToSymbolsSsse3(codes, symbols, entries);
}

}  // namespace gep

#endif
