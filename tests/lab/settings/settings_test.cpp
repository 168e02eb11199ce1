#include "lab/settings/settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lab/common/lab_error.hpp"
#include "lab/settings/settings_json.hpp"
#include "lab/settings/variant_options.hpp"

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

TEST(Settings, DefaultsAreTheClassicExperiment) {
  const Settings s;
  EXPECT_EQ(s.runs, 100);
  EXPECT_EQ(s.generations, 100);
  EXPECT_EQ(s.population, 100);
  EXPECT_EQ(s.head, 15);
  EXPECT_EQ(s.TailLength(), 31);
  EXPECT_EQ(s.GeneLength(), 46);
  EXPECT_EQ(s.mutations, 200);
  EXPECT_EQ(s.isTranspositions, 10);
  EXPECT_EQ(s.rootTranspositions, 10);
  EXPECT_EQ(s.recombinations, 50);
  EXPECT_EQ(s.functions, "AAAOOONNNIIIXXXDDDRRRMMM");
  EXPECT_TRUE(IsClassic(s));
  EXPECT_EQ(DescribeSettings(s), "classic");
}

// One row per way of getting a setting wrong. Every message must name the
// setting and state its allowed range, as the user reads it.
TEST(Settings, EveryRangeErrorNamesTheSettingAndItsRange) {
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

TEST(Settings, BoundaryValuesAreAccepted) {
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

TEST(Settings, SetValuesReachEveryField) {
  const auto variants = ExpandVariants(
      std::vector<std::string>{"runs=7", "generations=9", "population=30", "head=5", "mutations=11",
                               "is_transpositions=3", "root_transpositions=4", "recombinations=6", "functions=AAM"},
      std::vector<std::string>{});
  ASSERT_EQ(variants.size(), 1u);
  const Settings& s = variants[0];
  EXPECT_EQ(s.runs, 7);
  EXPECT_EQ(s.generations, 9);
  EXPECT_EQ(s.population, 30);
  EXPECT_EQ(s.head, 5);
  EXPECT_EQ(s.GeneLength(), 16);
  EXPECT_EQ(s.mutations, 11);
  EXPECT_EQ(s.isTranspositions, 3);
  EXPECT_EQ(s.rootTranspositions, 4);
  EXPECT_EQ(s.recombinations, 6);
  EXPECT_EQ(s.functions, "AAM");
  EXPECT_EQ(s.FunctionCount(), 3);
  EXPECT_FALSE(IsClassic(s));
}

TEST(Settings, CrossProductVariesTheFirstListSlowest) {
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
TEST(Settings, ClassicCountsBeyondASmallPopulationAreNamed) {
  const std::string message = ErrorOf({}, {"population=100,20"});
  EXPECT_NE(message.find("recombinations=50, its classic value"), std::string::npos) << message;
  EXPECT_NE(message.find("even, 0..population (population=20)"), std::string::npos) << message;
  EXPECT_NE(ErrorOf({"population=8", "recombinations=8"}, {}).find("is_transpositions=10, its classic value"),
            std::string::npos);
  EXPECT_EQ(ErrorOf({"population=7", "recombinations=6", "is_transpositions=7", "root_transpositions=0"}, {}), "");
}

TEST(Settings, NoOptionsGiveTheClassicVariantAlone) {
  const auto variants = ExpandVariants(std::vector<std::string>{}, std::vector<std::string>{});
  ASSERT_EQ(variants.size(), 1u);
  EXPECT_TRUE(IsClassic(variants[0]));
  // Setting a classic value explicitly is still the classic experiment.
  EXPECT_TRUE(IsClassic(ExpandVariants(std::vector<std::string>{"head=15", "functions=AAAOOONNNIIIXXXDDDRRRMMM"},
                                       std::vector<std::string>{})[0]));
}

TEST(Settings, DescriptionListsTheChangedSettingsInTableOrder) {
  Settings s;
  s.functions = "AO";
  s.population = 50;
  s.head = 5;
  EXPECT_EQ(DescribeSettings(s), "population=50 head=5 functions=AO");
}

TEST(Settings, BaselineIsTheClassicVariantOrTheFirst) {
  Settings a, b, classic;
  a.head = 5;
  b.head = 7;
  EXPECT_EQ(BaselineIndex(std::vector<Settings>{a, b, classic}), 2u);
  EXPECT_EQ(BaselineIndex(std::vector<Settings>{b, a}), 0u);
}

TEST(SettingsJson, ClassicSettingsListEveryNameInOrder) {
  EXPECT_EQ(SettingsToJson(Settings{}).dump(),
            R"({"runs":100,"generations":100,"population":100,"head":15,"mutations":200,)"
            R"("is_transpositions":10,"root_transpositions":10,"recombinations":50,)"
            R"("functions":"AAAOOONNNIIIXXXDDDRRRMMM"})");
}

TEST(SettingsJson, RoundTripsAVariant) {
  Settings s;
  s.runs = 3;
  s.generations = 40;
  s.population = 12;
  s.head = 9;
  s.mutations = 0;
  s.isTranspositions = 12;
  s.rootTranspositions = 0;
  s.recombinations = 12;
  s.functions = "MMIN";
  EXPECT_EQ(SettingsFromJson(nlohmann::json::parse(SettingsToJson(s).dump())), s);
}

TEST(SettingsJson, RefusesMalformedSettings) {
  const std::string classic = SettingsToJson(Settings{}).dump();
  const auto replace = [&](const std::string& from, const std::string& to) {
    std::string text = classic;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"[]", "not an object"},
      {replace("\"head\":15,", ""), "lacks \"head\""},
      {replace("\"head\":15", "\"head\":15,\"heads\":3"), "unknown setting \"heads\""},
      {replace("\"head\":15", "\"head\":\"15\""), "head must be 3..21"},
      {replace("\"head\":15", "\"head\":15.5"), "head must be 3..21"},
      {replace("\"head\":15", "\"head\":-15"), "head must be 3..21"},
      {replace("\"head\":15", "\"head\":2"), "head must be 3..21"},
      {replace("\"population\":100", "\"population\":30"), "recombinations must be even, 0..population"},
      {replace("\"functions\":\"AAAOOONNNIIIXXXDDDRRRMMM\"", "\"functions\":\"AB\""), "'B'"},
      {replace("\"functions\":\"AAAOOONNNIIIXXXDDDRRRMMM\"", "\"functions\":7"), "functions must be 1..64"},
      {replace("\"head\":15", "\"head\":3"), "insertion-sequence transposition"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      SettingsFromJson(nlohmann::json::parse(c.text));
      ADD_FAILURE() << "accepted";
    } catch (const LabError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace gep::lab
