#include "lab/settings/variant_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rules.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/settings/baseline.hpp"

namespace gep::lab {
namespace {

std::string ErrorOf(const std::vector<std::string>& sets, const std::vector<std::string>& varies) {
  try {
    ExpandVariants(sets, varies);
  } catch (const LabError& e) {
    return e.what();
  }
  return "";
}

// One row per way of getting a setting wrong. Every message must name the
// setting and state its allowed range, as the user reads it.
TEST(VariantOptions, EveryRangeErrorNamesTheSettingAndItsRange) {
  const std::string letters65(65, 'A');
  const struct {
    std::vector<std::string> sets, varies;
    std::vector<std::string> expected;  // substrings of the message
  } cases[] = {
      {{"runs=0"}, {}, {"runs=0", "runs must be 1..1000"}},
      {{"runs=1001"}, {}, {"runs=1001", "runs must be 1..1000"}},
      {{"runs=ten"}, {}, {"runs=ten", "not a whole number", "runs must be 1..1000"}},
      {{"runs=-1"}, {}, {"runs=-1", "runs must be 1..1000"}},
      {{"runs=+5"}, {}, {"runs=+5", "runs must be 1..1000"}},
      {{"runs="}, {}, {"runs must be 1..1000"}},
      {{"runs=99999999999999999999999"}, {}, {"out of range", "runs must be 1..1000"}},
      {{"generations=0"}, {}, {"generations=0", "generations must be 1..1000"}},
      {{"generations=1001"}, {}, {"generations must be 1..1000"}},
      {{"population=1"}, {}, {"population=1", "population must be 2..1000"}},
      {{"population=1001"}, {}, {"population must be 2..1000"}},
      {{"head=2"}, {}, {"head=2", "head must be 3..21"}},
      {{"head=22"}, {}, {"head=22", "head must be 3..21"}},
      {{"head=15.0"}, {}, {"head=15.0", "head must be 3..21"}},
      {{"mutations=100001"}, {}, {"mutations=100001", "mutations must be 0..100000"}},
      {{"is_transpositions=1001"}, {}, {"is_transpositions=1001", "is_transpositions must be 0..population"}},
      {{"population=50", "is_transpositions=51"},
       {},
       {"is_transpositions=51", "is_transpositions must be 0..population", "population=50"}},
      {{"population=20", "root_transpositions=21"},
       {},
       {"root_transpositions=21", "root_transpositions must be 0..population", "population=20"}},
      {{"recombinations=51"}, {}, {"recombinations=51", "odd", "recombinations must be even, 0..population"}},
      {{"population=40"}, {}, {"recombinations=50", "recombinations must be even, 0..population", "population=40"}},
      {{"recombinations=1002"}, {}, {"recombinations must be even, 0..population"}},
      {{"functions=AOB"}, {}, {"'B'", "not a function", "functions must be 1..64 letters from AONIXDRM"}},
      {{"functions=aon"}, {}, {"'a'", "functions must be 1..64 letters from AONIXDRM"}},
      {{"functions="}, {}, {"empty", "functions must be 1..64 letters from AONIXDRM"}},
      {{"functions=" + letters65}, {}, {"65 letters", "functions must be 1..64 letters from AONIXDRM"}},
      {{"heads=5"}, {}, {"unknown setting 'heads'", "runs, generations, population, head, mutations"}},
      {{"head5"}, {}, {"--set 'head5'", "NAME=VALUE"}},
      {{"=5"}, {}, {"NAME=VALUE"}},
      {{}, {"head"}, {"--vary 'head'", "NAME=V1,V2"}},
      {{"head=5", "head=7"}, {}, {"head is given twice", "head must be 3..21"}},
      {{"head=5"}, {"head=7,9"}, {"head is given twice", "--set head=5", "--vary head=7,9", "head must be 3..21"}},
      {{}, {"mutations=1,2", "mutations=3"}, {"mutations is given twice", "mutations must be 0..100000"}},
      {{}, {"head=5,7,5"}, {"head=5 twice"}},
      {{}, {"head=05,5"}, {"head=5 twice"}},
      {{}, {"head=5,,7"}, {"empty value", "head must be 3..21"}},
      {{}, {"head=5,2"}, {"head=2", "head must be 3..21"}},
      {{}, {"functions=AON,AOZ"}, {"'Z'", "functions must be 1..64 letters from AONIXDRM"}},
      // A count valid for one varied population and not for another.
      {{"recombinations=60"}, {"population=100,50"}, {"recombinations=60", "population=50"}},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const auto& s : c.sets) label += " --set " + s;
    for (const auto& v : c.varies) label += " --vary " + v;
    SCOPED_TRACE(label);
    const std::string message = ErrorOf(c.sets, c.varies);
    ASSERT_FALSE(message.empty()) << "accepted";
    for (const std::string& part : c.expected) EXPECT_NE(message.find(part), std::string::npos) << message;
  }
}

TEST(VariantOptions, BoundaryValuesAreAccepted) {
  const std::vector<std::vector<std::string>> cases = {
      {"runs=1"},
      {"runs=1000"},
      {"generations=1"},
      {"generations=1000"},
      {"population=2", "is_transpositions=2", "root_transpositions=2", "recombinations=2"},
      {"population=1000", "is_transpositions=1000", "root_transpositions=1000", "recombinations=1000"},
      {"head=21"},
      {"head=3", "is_transpositions=0"},
      {"mutations=0", "is_transpositions=0", "root_transpositions=0", "recombinations=0"},
      {"mutations=100000"},
      {"functions=M"},
      {"functions=" + std::string(64, 'I')},
      {"functions=AONIXDRM"},
  };
  for (const auto& sets : cases) {
    SCOPED_TRACE(sets.front());
    EXPECT_EQ(ErrorOf(sets, {}), "");
  }
}

TEST(VariantOptions, SetValuesReachEveryField) {
  const auto variants = ExpandVariants(
      std::vector<std::string>{"runs=7", "generations=9", "population=30", "head=5", "mutations=11",
                               "is_transpositions=3", "root_transpositions=4", "recombinations=6", "functions=AAM"},
      std::vector<std::string>{});
  ASSERT_EQ(variants.size(), 1u);
  const Shape& s = variants[0];
  EXPECT_EQ(s.runs, 7);
  EXPECT_EQ(s.generations, 9);
  EXPECT_EQ(s.population, 30);
  EXPECT_EQ(s.head, 5);
  EXPECT_EQ(GeneLength(s.head), 16);
  EXPECT_EQ(s.mutations, 11);
  EXPECT_EQ(s.isTranspositions, 3);
  EXPECT_EQ(s.rootTranspositions, 4);
  EXPECT_EQ(s.recombinations, 6);
  EXPECT_EQ(s.Functions(), "AAM");
  EXPECT_EQ(s.functionCount, 3);
  EXPECT_FALSE(IsClassic(s));
}

TEST(VariantOptions, CrossProductVariesTheFirstListSlowest) {
  const auto variants = ExpandVariants(std::vector<std::string>{"runs=10"},
                                       std::vector<std::string>{"head=5,7", "population=50,100,60"});
  const std::vector<std::pair<int, int>> expected = {{5, 50}, {5, 100}, {5, 60}, {7, 50}, {7, 100}, {7, 60}};
  ASSERT_EQ(variants.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(variants[i].head, expected[i].first);
    EXPECT_EQ(variants[i].population, expected[i].second);
    EXPECT_EQ(variants[i].runs, 10);
    EXPECT_EQ(variants[i].mutations, 200);
  }
}

// The classic counts exceed a small population; the message says the value
// was never given.
TEST(VariantOptions, ClassicCountsBeyondASmallPopulationAreNamed) {
  const std::string message = ErrorOf({}, {"population=100,20"});
  EXPECT_NE(message.find("recombinations=50, its classic value"), std::string::npos) << message;
  EXPECT_NE(message.find("even, 0..population (population=20)"), std::string::npos) << message;
  EXPECT_NE(ErrorOf({"population=8", "recombinations=8"}, {}).find("is_transpositions=10, its classic value"),
            std::string::npos);
  EXPECT_EQ(ErrorOf({"population=7", "recombinations=6", "is_transpositions=7", "root_transpositions=0"}, {}), "");
}

TEST(VariantOptions, NoOptionsGiveTheClassicVariantAlone) {
  const auto variants = ExpandVariants(std::vector<std::string>{}, std::vector<std::string>{});
  ASSERT_EQ(variants.size(), 1u);
  EXPECT_TRUE(IsClassic(variants[0]));
  // Setting a classic value explicitly is still the classic experiment.
  EXPECT_TRUE(IsClassic(ExpandVariants(std::vector<std::string>{"head=15", "functions=AAAOOONNNIIIXXXDDDRRRMMM"},
                                       std::vector<std::string>{})[0]));
}

}  // namespace
}  // namespace gep::lab
