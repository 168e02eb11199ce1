// The processor-specific conversion of codes to symbols against the portable one.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "genome/alphabet.hpp"
#include "support/kernel_paths.hpp"

namespace gep {
namespace {

// Each code on its own; an unknown code leaves the target as it was.
std::string OneByOne(const std::vector<Code>& codes, const std::string& before) {
  std::string symbols = before;
  for (std::size_t i = 0; i < codes.size(); ++i) CodeToSymbol(codes[i], symbols[i], FunctionTerminalSet);
  return symbols;
}

std::string Converted(const std::vector<Code>& codes, const std::string& before, const Kernels& kernels) {
  std::string symbols = before;
  CodesToSymbols(codes, symbols, FunctionTerminalSet, kernels);
  return symbols;
}

TEST(CodesToSymbolsPaths, EveryPathConvertsAsCodeByCode) {
  std::mt19937 random(7);
  // Known codes only, and with codes outside 1..31 among them, including ones
  // that read as negative bytes and ones one past either end.
  const std::vector<Code> unknown = {0, 32, 33, 127, 128, 129, 200, 255};
  for (const bool withUnknown : {false, true})
    for (const std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 46u, 63u, 64u, 100u, 4600u}) {
      std::vector<Code> codes(length);
      for (Code& c : codes) c = static_cast<Code>(std::uniform_int_distribution<int>(1, kSymbolCount)(random));
      if (withUnknown && length > 0)
        for (std::size_t k = 0; k < unknown.size(); ++k) codes[(k * 7919) % length] = unknown[k];
      // Unlike one another, so that an unknown code keeping another position's symbol shows.
      std::string before(length, '?');
      for (std::size_t i = 0; i < length; ++i) before[i] = static_cast<char>('a' + i % 26);
      const std::string expected = OneByOne(codes, before);
      for (const auto& [path, kernels] : test_support::KernelSets())
        EXPECT_EQ(Converted(codes, before, kernels), expected) << path << ", length " << length;
    }
}

}  // namespace
}  // namespace gep
