// Codes to symbols with SSSE3. Built for it on x86-64 only; elsewhere the
// kernel table never picks it.
#include <algorithm>
#include <cstring>

#include "genome/codes_to_symbols_kernels.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

namespace gep {

// Sixteen at a time: the alphabet fits two byte shuffles. A group holding an
// unknown code goes code by code.
__attribute__((target("ssse3"))) void CodesToSymbolsSsse3(std::span<const Code> codes, std::span<char> symbols,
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

}  // namespace gep

#else

namespace gep {

void CodesToSymbolsSsse3(std::span<const Code> codes, std::span<char> symbols, std::string_view entries) {
  for (std::size_t i = 0; i < codes.size(); ++i) CodeToSymbol(codes[i], symbols[i], entries);
}

}  // namespace gep

#endif
