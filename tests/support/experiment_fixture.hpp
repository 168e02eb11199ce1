// Helpers for tests that drive whole experiments or single stages: temporary
// directories, prepared populations, and an independent model of the random
// draws to compare the operators' draw order against.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/rules.hpp"
#include "driver/experiment.hpp"
#include "genome/alphabet.hpp"
#include "genome/fixed_lengths.hpp"
#include "gep.hpp"
#include "support/classic_sizes.hpp"
#include "support/files.hpp"

namespace gep::test_support {

// The lines of a text, split at every '\n'; a text ending in '\n' has no empty
// last element for it.
inline std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(begin));
      break;
    }
    lines.emplace_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

inline constexpr std::string_view kHeader =
    "Number of runs: 100\n"
    "Number of generations: 100\n"
    "Population size: 100\n"
    "Maximum fitness: 128\n"
    "\n"
    "Function and terminal set: \n"
    "c  a  u  1  3\n"
    "I- if (x,y,z) function: if x is 1, y is evaluated, otherwise z is evaluated;\n"
    "M- majority (x,y,z) function; A- AND; O- OR; X- XOR; D- NAND; R- NOR.\n"
    "\n";

inline constexpr std::string_view kExtinctionLine =
    "Popula\xE7\xE3o exclu\xED"
    "da!";

// The target rule itself: if u then c or (a and 1 and 3), else 3 and (c or a or 1).
inline constexpr std::string_view kWinningExpression = "IuOAcA3OaAcO13a1";
// Its negation answers every case wrongly.
inline constexpr std::string_view kLosingExpression = "NIuOAcA3OaAcO13a1";

// The expressed prefix followed by `fill` up to the 46 positions.
inline std::string Chromosome46(std::string_view prefix, char fill = 'u') {
  std::string chromosome(prefix);
  chromosome.resize(kGeneLength, fill);
  return chromosome;
}

// Every individual becomes the given 46 symbols, with the lowest codes.
inline void FillPopulation(std::span<Code> codes, std::span<char> symbols, std::string_view chromosome) {
  for (int i = 0; i < kPopulationSize; ++i)
    for (int p = 0; p < kGeneLength; ++p) {
      symbols[i * kGeneLength + p] = chromosome[p];
      SymbolToCode(chromosome[p], codes[i * kGeneLength + p], FunctionTerminalSet);
    }
}

// An experiment wired to string streams; results go to `results` unless the
// caller opens a real file.
struct StreamExperiment {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  std::unique_ptr<Experiment> experiment;
  std::ostringstream* results = nullptr;

  explicit StreamExperiment(std::string input = "", const Shape& shape = Shape{})
      : in(std::move(input)), experiment(std::make_unique<Experiment>(shape)) {
    experiment->console = {&in, &out, &err};
    // Every fresh population reopens the results file; here that always succeeds.
    experiment->openResultsFile = OpenDiscardingSink;
  }

  // For stages called without StartUp: results go to a string.
  void UseStringResults() {
    auto stream = std::make_unique<std::ostringstream>();
    results = stream.get();
    experiment->resultsFile = std::move(stream);
    experiment->resultsFileOpened = true;
  }
};

// The random draws as the program defines them, written apart from
// SharedRandomSource: the raw value is reduced by successive remainders 30000, 20000,
// 10000, 1000, 100, 10 down to the modulus chosen by hi, and drawn again until
// it falls in [lo, hi].
struct ReferenceDraws {
  std::uint32_t state = 0;
  long calls = 0;

  int Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
  }

  int Uniform(int lo, int hi) {
    ++calls;
    const int modulus = hi <= 9 ? 10 : hi <= 99 ? 100 : hi <= 999 ? 1000 : hi <= 9999 ? 10000 : 0;
    for (;;) {
      int r = Next();
      for (const int divisor : {30000, 20000, 10000, 1000, 100, 10})
        if (modulus != 0 && divisor >= modulus && r >= divisor) r %= divisor;
      if (r >= lo && r <= hi) return r;
    }
  }

  // Distinct individuals in the order accepted, each draw compared with the
  // entries accepted so far.
  std::vector<int> SampleDistinct(int k, int population = kPopulationSize) {
    std::vector<int> chosen;
    while (static_cast<int>(chosen.size()) < k) {
      const int draw = Uniform(0, population - 1);
      bool seen = false;
      for (const int c : chosen) seen = seen || c == draw;
      if (!seen) chosen.push_back(draw);
    }
    return chosen;
  }
};

// Roulette-wheel selection as the rules state it: the mean is the total over
// the population; the wheel has 10 values per individual; each of the
// population's draws picks the first individual whose cumulative value
// reaches it, and its whole chromosome of `length` codes is copied.
inline std::vector<Code> RouletteModel(ReferenceDraws& draws, const std::vector<Code>& codes,
                                       const std::vector<double>& fitness, int length) {
  const int population = static_cast<int>(fitness.size());
  double total = 0.0;
  for (const double f : fitness) total += f;
  const double mean = total * (1.0 / population);
  double relativeSum = 0.0;
  for (const double f : fitness) relativeSum += f / mean;
  std::vector<int> slots;
  for (int i = 0; i < population; ++i)
    slots.push_back(static_cast<int>((i == 0 ? 0 : slots.back()) +
                                     fitness[static_cast<std::size_t>(i)] * 10.0 * population / (relativeSum * mean)));
  std::vector<Code> parents;
  for (int k = 0; k < population; ++k) {
    const int d = draws.Uniform(1, slots.back());
    const int parent = static_cast<int>(std::lower_bound(slots.begin(), slots.end(), d) - slots.begin());
    parents.insert(parents.end(), codes.begin() + parent * length, codes.begin() + (parent + 1) * length);
  }
  return parents;
}

// Runs an operator with the program's generator and its model with the test's
// own, both seeded `seed`, on copies of `before`. They must leave the same
// population and have used the same raw values; `actual` gets the operator's
// result for further checks.
template <class Operator, class Model>
::testing::AssertionResult OperatorMatchesModel(std::uint32_t seed, const PopulationCodes& before, Operator op,
                                                Model model, PopulationCodes& actual) {
  actual = before;
  PopulationCodes expected = before;
  std::uint32_t state = seed;
  SharedRandomSource random(state);
  ReferenceDraws draws{seed};
  if constexpr (std::is_invocable_v<Operator, SharedRandomSource&, PopulationCodes&>) op(random, actual);
  else op(random, actual, Shape{});
  model(draws, expected);
  if (actual != expected) return ::testing::AssertionFailure() << "seed " << seed << ": populations differ";
  if (state != draws.state) return ::testing::AssertionFailure() << "seed " << seed << ": a different number of draws";
  return ::testing::AssertionSuccess();
}

// Runs check.template operator()<kFixed>() for every set of lengths the
// kernels are compiled for, the set named in the trace. Each fits the classic
// shape, so a test of the classic numbers holds for them all.
template <FixedLengths kFixed, class Check>
void CheckCompiledFor(Check& check) {
  SCOPED_TRACE(::testing::Message() << "compiled for population " << kFixed.population << ", head " << kFixed.head);
  check.template operator()<kFixed>();
}

template <class Check>
void ForEachCompiledLengths(Check check) {
  [&]<std::size_t... kIndex>(std::index_sequence<kIndex...>) {
    (CheckCompiledFor<kCompiledLengths[kIndex]>(check), ...);
  }
  (std::make_index_sequence<kCompiledLengths.size()>());
}

// A population with the program's layout (a function at the root, any code in
// the rest of the head, terminals in the tail), drawn from its own generator.
inline PopulationCodes RandomLayoutPopulation(std::uint32_t seed) {
  ReferenceDraws draws{seed};
  PopulationCodes codes{};
  for (int i = 0; i < kPopulationSize; ++i)
    for (int p = 0; p < kGeneLength; ++p)
      codes[i * kGeneLength + p] = p == 0            ? draws.Uniform(1, kFunctionCount)
                                   : p < kHeadLength ? draws.Uniform(1, kSymbolCount)
                                                     : draws.Uniform(kFunctionCount + 1, kSymbolCount);
  return codes;
}

}  // namespace gep::test_support
