// The processor-specific conversion of codes to symbols against the portable one.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "genome/alphabet.hpp"

namespace gep {
namespace {

// Each code on its own; an unknown code leaves the target as it was.
std::string OneByOne(const std::vector<std::int32_t>& codes, const std::string& before) {
  std::string symbols = before;
  for (std::size_t i = 0; i < codes.size(); ++i) CodeToSymbol(codes[i], symbols[i], FunctionTerminalSet);
  return symbols;
}

std::string Converted(const std::vector<std::int32_t>& codes, const std::string& before, const CpuFeatures& use) {
  std::string symbols = before;
  CodesToSymbols(codes, symbols, use, FunctionTerminalSet);
  return symbols;
}

TEST(CodesToSymbolsPaths, EveryPathConvertsAsCodeByCode) {
  const CpuFeatures detected = DetectCpuFeatures();
  if (!detected.ssse3) GTEST_SKIP() << "no SSSE3 on this processor";
  std::mt19937 random(7);
  // Known codes only, and with codes outside 1..31 among them, including ones
  // that the byte packing would bring back into range if it wrapped.
  const std::vector<std::int32_t> unknown = {0, 32, -1, 33, 255, 256 + 5, 65536 + 3, -255, INT32_MIN, INT32_MAX};
  for (const bool withUnknown : {false, true})
    for (const std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 46u, 100u, 4600u}) {
      std::vector<std::int32_t> codes(length);
      for (std::int32_t& c : codes) c = std::uniform_int_distribution<std::int32_t>(1, kSymbolCount)(random);
      if (withUnknown && length > 0)
        for (std::size_t k = 0; k < unknown.size(); ++k) codes[(k * 7919) % length] = unknown[k];
      const std::string before(length, '?');
      const std::string expected = OneByOne(codes, before);
      EXPECT_EQ(Converted(codes, before, CpuFeatures{}), expected) << "portable, length " << length;
      EXPECT_EQ(Converted(codes, before, detected), expected) << "SSSE3, length " << length;
    }
}

}  // namespace
}  // namespace gep
