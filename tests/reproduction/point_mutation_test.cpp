#include "base/rules.hpp"
#include "reproduction/point_mutation.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

#include "support/experiment_fixture.hpp"

namespace gep {
namespace {

using test_support::RandomLayoutPopulation;
using test_support::ForEachCompiledLengths;
using test_support::OperatorMatchesModel;
using test_support::ReferenceDraws;

TEST(LocatePosition, CountsFromOneAcrossTheWholePopulation) {
  struct Case {
    int p, individual, position;
  };
  for (const Case c : {Case{1, 0, 0}, Case{15, 0, 14}, Case{16, 0, 15}, Case{46, 0, 45},
                       Case{47, 1, 0}, Case{93, 2, 0}, Case{4555, 99, 0}, Case{4600, 99, 45}}) {
    const auto [individual, position] = LocatePosition(c.p, kGeneLength);
    EXPECT_EQ(individual, c.individual) << c.p;
    EXPECT_EQ(position, c.position) << c.p;
  }
}

struct ModelCounts {
  int repeatedPositions = 0;
  // A candidate refused because it equals a code stored earlier in the same
  // operator: the second mutation of a position compared with the first's result.
  int refusedAgainstEarlierMutation = 0;
};

// All positions first, then per entry draws until the candidate differs from
// the code held at that moment.
void ReferencePointMutation(ReferenceDraws& draws, PopulationCodes& codes, ModelCounts& counts) {
  std::array<int, kMutationCount> positions{};
  for (int& p : positions) p = draws.Uniform(1, 4600);
  std::set<int> mutated;
  for (const int p : positions) {
    const int individual = (p - 1) / 46;
    const int q = (p - 1) % 46;
    Code& code = codes[individual * 46 + q];
    const bool again = mutated.count(p) != 0;
    counts.repeatedPositions += again;
    for (;;) {
      const int candidate = q < 15 ? draws.Uniform(1, 31) : draws.Uniform(25, 31);
      if (candidate != code) {
        code = candidate;
        break;
      }
      counts.refusedAgainstEarlierMutation += again;
    }
    mutated.insert(p);
  }
}

TEST(PointMutation, MatchesTheModelInResultAndDraws) {
  ForEachCompiledLengths([&]<FixedLengths kFixed>() {
    ModelCounts counts;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
      const PopulationCodes before = RandomLayoutPopulation(seed * 31337u);
      PopulationCodes actual;
      long calls = 0;
      const auto model = [&](ReferenceDraws& draws, PopulationCodes& codes) {
        ReferencePointMutation(draws, codes, counts);
        calls = draws.calls;
      };
      ASSERT_TRUE(OperatorMatchesModel(seed, before, PointMutation<kFixed>, model, actual));
      ASSERT_GE(calls, 2 * kMutationCount);
      for (int i = 0; i < kPopulationSize; ++i)
        for (int k = 0; k < kGeneLength; ++k) {
          const Code code = actual[i * kGeneLength + k];
          ASSERT_TRUE(code >= (k < kHeadLength ? 1 : 25) && code <= 31)
              << "seed " << seed << " individual " << i << " position " << k << " code " << +code;
        }
    }
    // The seeds did exercise a position mutated twice whose second candidate
    // equalled the first mutation's result.
    EXPECT_GT(counts.repeatedPositions, 0);
    EXPECT_GT(counts.refusedAgainstEarlierMutation, 0);
  });
}

TEST(PointMutation, EveryDrawnPositionChangesItsCode) {
  // A uniform population: any position left with code 26 in the tail or code
  // 1 in the head was not mutated.
  PopulationCodes codes{};
  for (int i = 0; i < kPopulationSize; ++i)
    for (int k = 0; k < kGeneLength; ++k) codes[i * kGeneLength + k] = k < kHeadLength ? 1 : 26;
  std::uint32_t state = 2024;
  SharedRandomSource random(state);
  PointMutation<kClassicLengths>(random, codes, Shape{});

  ReferenceDraws model{2024};
  std::map<int, int> timesDrawn;
  for (int e = 0; e < kMutationCount; ++e) ++timesDrawn[model.Uniform(1, 4600)];
  for (int p = 1; p <= kPopulationPositions; ++p) {
    const Code original = (p - 1) % kGeneLength < kHeadLength ? 1 : 26;
    const auto it = timesDrawn.find(p);
    // A position mutated twice may have come back to its first code.
    if (it == timesDrawn.end()) {
      ASSERT_EQ(codes[p - 1], original) << p;
    } else if (it->second == 1) {
      ASSERT_NE(codes[p - 1], original) << p;
    }
  }
}

}  // namespace
}  // namespace gep
