/*
 * Tests root transposition. RootTranspose's rewrite is checked on traced chromosomes, and
 * FindRootTransposon's search on hand-built heads. RootTransposition is compared with a reference
 * model in result and in draws. The model reads old codes and writes into a scratch population. A
 * chosen individual with no function code from the drawn start to position 13 costs two draws and
 * stays unchanged; otherwise a third draw picks the run's length. MixedPopulation forces both
 * cases, and a last test replays just the two draws per individual to check the final random
 * state.
 */
#include "reproduction/root_transposition.hpp"
#include "base/rules.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "support/classic_sizes.hpp"
#include "support/experiment_fixture.hpp"

namespace gep {
namespace {

using test_support::ForEachCompiledLengths;
using test_support::OperatorMatchesModel;
using test_support::RandomLayoutPopulation;
using test_support::ReferenceDraws;

// Old position k holds 100 + k, so every output code names the position it came from.
std::array<Code, kGeneLength> Traced() {
  std::array<Code, kGeneLength> old{};
  for (int k = 0; k < kGeneLength; ++k) old[k] = 100 + k;
  return old;
}

struct RewriteCase {
  int p;
  int length;
  std::array<int, kHeadLength> headFrom;  // the old position behind each new head position
  friend void PrintTo(const RewriteCase& c, std::ostream* os) { *os << "p " << c.p << " length " << c.length; }
};

class RootTransposeRewrite : public ::testing::TestWithParam<RewriteCase> {};

// The run of length codes at p goes to the front, and old head positions from 0 on follow it,
// shifted by length. For {6, 2}, out[0..1] are old 6 and 7, and out[2..14] are old 0 to 12. Old 13
// and 14 are lost, and the tail is untouched.
TEST_P(RootTransposeRewrite, MovesTheRunToTheFrontAndShiftsTheHead) {
  const RewriteCase& c = GetParam();
  const auto old = Traced();
  std::array<Code, kGeneLength> out = old;
  RootTranspose(out, c.p, c.length, kHeadLength);
  for (int k = 0; k < kHeadLength; ++k) EXPECT_EQ(out[k], 100 + c.headFrom[k]) << "head position " << k;
  for (int k = kHeadLength; k < kGeneLength; ++k) EXPECT_EQ(out[k], old[k]) << "tail position " << k;
}

INSTANTIATE_TEST_SUITE_P(Cases, RootTransposeRewrite,
                         ::testing::Values(
                             // p = 13, length 3 takes 13, 14 and the first tail code.
                             RewriteCase{13, 3, {13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                             // p = 1, length 1: the old root moves to position 1.
                             RewriteCase{1, 1, {1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
                             RewriteCase{6, 2, {6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}));

constexpr Code kTerminal = 26;  // u

// expected is nullopt when no function code lies between start and 13.
struct SearchCase {
  int start;
  std::vector<std::pair<int, Code>> functions;  // head positions holding a function code
  std::optional<int> expected;
  friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << "start " << c.start; }
};

class RootTransposonSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(RootTransposonSearch, FindsTheFirstFunctionFromStartToThirteen) {
  const SearchCase& c = GetParam();
  std::array<Code, kGeneLength> old;
  // Only the root and the listed positions hold functions. The root at 0 lies before every start
  // used here.
  old.fill(kTerminal);
  old[0] = 1;
  for (const auto& [position, code] : c.functions) old[position] = code;
  EXPECT_EQ(FindRootTransposon(old, c.start, Shape{}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RootTransposonSearch,
                         ::testing::Values(
                             // Position 14 is never examined.
                             SearchCase{13, {{14, 4}}, std::nullopt}, SearchCase{1, {{14, 22}}, std::nullopt},
                             SearchCase{13, {{13, 24}, {14, 4}}, 13},
                             // A function at the start itself is taken.
                             SearchCase{5, {{5, 7}, {9, 1}}, 5}, SearchCase{2, {{1, 10}, {8, 16}, {11, 19}}, 8},
                             // Functions before the start do not count.
                             SearchCase{9, {{3, 13}, {4, 13}}, std::nullopt}));

TEST(RootTransposonKind, TerminalCodesAreTwentyFiveToThirtyOne) {
  std::array<Code, kGeneLength> old;
  // Code is placed alone at position 7. Codes up to kFunctionCount must be found there; any other
  // code must give nullopt.
  for (Code code = 1; code <= kSymbolCount; ++code) {
    old.fill(kTerminal);
    old[7] = code;
    const bool function = code <= kFunctionCount;
    EXPECT_EQ(FindRootTransposon(old, 1, Shape{}), function ? std::optional<int>(7) : std::nullopt) << +code;
  }
}

struct ModelCounts {
  int unchanged = 0;   // chosen, no function found: two draws
  int transposed = 0;  // three draws
};

// The operator as the program defines it: old codes in, scratch population out.
void ReferenceRootTransposition(ReferenceDraws& draws, PopulationCodes& codes, ModelCounts& counts) {
  PopulationCodes scratch{};
  const std::vector<int> chosen = draws.SampleDistinct(kRootTranspositionCount);
  std::array<bool, kPopulationSize> isChosen{};
  for (const int individual : chosen) {
    isChosen[individual] = true;
    const Code* old = codes.data() + individual * kGeneLength;
    Code* out = scratch.data() + individual * kGeneLength;
    // A range of 0..0 always gives 0. The draw is kept because it advances the state the way the
    // operator does.
    draws.Uniform(0, 0);
    const int start = draws.Uniform(1, 13);
    int p = -1;
    // The search stops before position 14. Any code outside 25..31 counts as a function.
    for (int k = start; k < 14 && p < 0; ++k)
      if (old[k] < 25 || old[k] > 31) p = k;
    // No length is drawn here, so this individual costs two draws, not three.
    if (p < 0) {
      for (int k = 0; k < kGeneLength; ++k) out[k] = old[k];
      ++counts.unchanged;
      continue;
    }
    const int length = RootTransposonLengths[draws.Uniform(1, 3)];
    // The run may cross into the tail: p = 13 with length 3 reads old positions 13, 14 and 15.
    for (int k = 0; k < length; ++k) out[k] = old[p + k];
    for (int k = length; k < kHeadLength; ++k) out[k] = old[k - length];
    for (int k = kHeadLength; k < kGeneLength; ++k) out[k] = old[k];
    ++counts.transposed;
  }
  // Unchosen individuals are copied from old codes; otherwise they would stay zero in scratch.
  for (int i = 0; i < kPopulationSize; ++i)
    if (!isChosen[i])
      for (int k = 0; k < kGeneLength; ++k) scratch[i * kGeneLength + k] = codes[i * kGeneLength + k];
  codes = scratch;
}

// Every third individual has terminals only at 1..13 (and a function at 14),
// the next one a single function at 13, so both costs of an individual occur.
PopulationCodes MixedPopulation(std::uint32_t seed) {
  PopulationCodes codes = RandomLayoutPopulation(seed);
  for (int i = 0; i < kPopulationSize; ++i) {
    Code* c = codes.data() + i * kGeneLength;
    // For i % 3 == 0, the function 4 sits at 14, outside the search, so every start finds nothing.
    // For i % 3 == 1, the code 22 sits at 13, the last searched position, so every start finds it.
    // For i % 3 == 2, the random layout is kept.
    if (i % 3 == 0) {
      for (int k = 1; k < 14; ++k) c[k] = 25 + (k + i) % 7;
      c[14] = 4;
    } else if (i % 3 == 1) {
      for (int k = 1; k < 13; ++k) c[k] = 25 + (k * i) % 7;
      c[13] = 22;
    }
  }
  return codes;
}

TEST(RootTransposition, MatchesTheModelInResultAndDraws) {
  ForEachCompiledLengths([&]<FixedLengths kFixed>() {
    ModelCounts counts;
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
      const PopulationCodes before = MixedPopulation(seed * 7919u);
      PopulationCodes actual;
      const auto model = [&](ReferenceDraws& draws, PopulationCodes& codes) {
        ReferenceRootTransposition(draws, codes, counts);
      };
      ASSERT_TRUE(OperatorMatchesModel(seed, before, RootTransposition<kFixed>, model, actual));
      for (int i = 0; i < kPopulationSize; ++i) {
        const Code root = actual[i * kGeneLength];
        // A transposed root is the found function code, and an unchanged individual keeps its old
        // root.
        ASSERT_TRUE(root >= 1 && root <= kFunctionCount) << "seed " << seed << " individual " << i;
      }
    }
    // Both kinds of individual were met, so the draw counts were really compared.
    EXPECT_GT(counts.unchanged, 0);
    EXPECT_GT(counts.transposed, 0);
  });
}

TEST(RootTransposition, AllTerminalHeadsCostTwoDrawsEachAndStayUnchanged) {
  PopulationCodes codes = RandomLayoutPopulation(5);
  // With 31 at positions 1 to 13, no start can find a function, so every chosen individual takes
  // the two-draw path.
  for (int i = 0; i < kPopulationSize; ++i)
    for (int k = 1; k < 14; ++k) codes[i * kGeneLength + k] = 31;
  const PopulationCodes before = codes;
  std::uint32_t state = 77;
  SharedRandomSource random(state);
  RootTransposition<kClassicLengths>(random, codes, Shape{});
  EXPECT_EQ(codes, before);

  // The model replays the sampling and then two draws per chosen individual. An equal state shows
  // that no length draw happened.
  ReferenceDraws model{77};
  model.SampleDistinct(kRootTranspositionCount);
  for (int i = 0; i < kRootTranspositionCount; ++i) {
    model.Uniform(0, 0);
    model.Uniform(1, 13);
  }
  EXPECT_EQ(state, model.state);
}

}  // namespace
}  // namespace gep
