#include "reproduction/point_mutation.hpp"
#include "base/rules.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <vector>

#include "support/classic_sizes.hpp"
#include "support/experiment_fixture.hpp"

namespace gep {
namespace {

using test_support::ForEachCompiledLengths;
using test_support::OperatorMatchesModel;
using test_support::RandomLayoutPopulation;
using test_support::ReferenceDraws;

TEST(LocatePosition, CountsFromOneAcrossTheWholePopulation) {
  struct Case {
    int p, individual, position;
  };
  for (const Case c : {Case{1, 0, 0}, Case{15, 0, 14}, Case{16, 0, 15}, Case{46, 0, 45}, Case{47, 1, 0}, Case{93, 2, 0},
                       Case{4555, 99, 0}, Case{4600, 99, 45}}) {
    const auto [individual, position] = LocatePosition(c.p, kGeneLength);
    EXPECT_EQ(individual, c.individual) << c.p;
    EXPECT_EQ(position, c.position) << c.p;
  }
}

// The division-free choice against PositionInGene at every position of the
// largest population, for heads that put the boundary at either end and in
// between; the positions come shuffled so that every lane meets every place.
TEST(ChooseByPlace, AgreesWithPositionInGeneAtEveryPosition) {
  constexpr int kPositions = kMaxPopulationSize * kGeneLength;
  std::vector<int> positions(kPositions);
  for (int k = 0; k < kPositions; ++k) positions[static_cast<std::size_t>(k)] = (k * 7919) % kPositions + 1;
  std::vector<std::uint16_t> chosen(positions.size());
  for (const int head : {1, 2, kHeadLength - 1, kHeadLength, kHeadLength + 1, kGeneLength - 1, kGeneLength}) {
    Shape shape;
    shape.head = kHeadLength;
    ChooseByPlace<kGeneLength>(positions, head, 300, 17, chosen);
    for (std::size_t i = 0; i < positions.size(); ++i) {
      const bool inHead = PositionInGene(positions[i], shape) < head;
      ASSERT_EQ(chosen[i], inHead ? 300 : 17) << "head " << head << " position " << positions[i];
    }
  }
}

TEST(ChooseByPlace, ChoosesAtTheBoundariesOfFirstAndLastChromosomes) {
  struct Case {
    int p;
    bool inHead;
  };
  const std::vector<Case> cases = {{1, true},     {15, true},    {16, false},   {46, false},    {47, true},
                                   {61, true},    {62, false},   {4555, true},  {4569, true},   {4570, false},
                                   {4600, false}, {45955, true}, {45969, true}, {45970, false}, {46000, false}};
  std::vector<int> positions;
  for (const Case& c : cases) positions.push_back(c.p);
  std::vector<std::uint16_t> chosen(positions.size());
  ChooseByPlace<kGeneLength>(positions, kHeadLength, 1, 2, chosen);
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(chosen[i], cases[i].inHead ? 1 : 2) << cases[i].p;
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
