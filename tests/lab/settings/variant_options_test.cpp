#include "lab/settings/variant_options.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <atomic>
#include <string>
#include <vector>

#include "base/rules.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/settings/baseline.hpp"
#include "lab/settings/settings_codec.hpp"
#include "lab/settings/variant_line.hpp"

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
      {{"fitness=dense"}, {}, {"fitness=dense", "fitness must be cases or density"}},
      {{"fitness=density", "cells=150"}, {}, {"cells=150", "is even", "cells must be odd, 7..999"}},
      {{"fitness=density", "cells=5"}, {}, {"cells=5", "out of range", "cells must be odd, 7..999"}},
      {{"fitness=density", "cells=1001"}, {}, {"cells=1001", "cells must be odd, 7..999"}},
      {{"fitness=density", "rows=0"}, {}, {"rows=0", "rows must be 1..128"}},
      {{"fitness=density", "rows=129"}, {}, {"rows=129", "rows must be 1..128"}},
      {{"fitness=density", "test_rows=0"}, {}, {"test_rows=0", "test_rows must be 1..1000000"}},
      {{"cells=151"}, {}, {"cells=151 is a setting of the density task", "fitness=density"}},
      {{"fitness=cases"}, {"rows=64,100"}, {"rows=64 is a setting of the density task", "fitness=density"}},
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
      {{"genes=0"}, {}, {"genes=0", "genes must be 1..10"}},
      {{"genes=11"}, {}, {"genes=11", "genes must be 1..10"}},
      {{"genes=3", "linking=N"}, {}, {"linking=N", "not a two-argument function", "one of A, O, X, D, R"}},
      {{"genes=3", "linking=OR"}, {}, {"linking=OR", "one of A, O, X, D, R"}},
      {{"genes=3", "linking=o"}, {}, {"linking=o", "one of A, O, X, D, R"}},
      // Linking joins genes: given with one, even at its default, it is refused.
      {{"linking=O"}, {}, {"linking=O", "genes=1", "genes 2..10"}},
      {{"linking=A"}, {}, {"linking=A", "genes=1", "genes 2..10"}},
      {{"linking=O"}, {"genes=1,2"}, {"linking=O", "genes=1"}},
      {{"gene_transpositions=5"}, {}, {"gene_transpositions=5", "genes=1", "genes 2..10 or gene_transpositions=0"}},
      {{"gene_recombinations=4"}, {}, {"gene_recombinations=4", "genes=1", "genes 2..10 or gene_recombinations=0"}},
      {{"genes=2", "gene_recombinations=5"}, {}, {"gene_recombinations=5", "odd", "even, 0..population"}},
      {{"genes=2", "two_point_recombinations=3"}, {}, {"two_point_recombinations=3", "odd"}},
      {{"genes=2", "population=10", "recombinations=10", "is_transpositions=10", "root_transpositions=10",
        "gene_transpositions=11"},
       {},
       {"gene_transpositions=11", "0..population", "population=10"}},
      {{"gene_transposition_rate=0.1"}, {}, {"gene_transposition_rate=0.1 gives gene_transpositions=10", "genes=1"}},
      {{"genes=2", "gene_recombination_rate=0.2", "gene_recombinations=20"},
       {},
       {"gene_recombination_rate and gene_recombinations are both given"}},
      // Four genes of one-argument functions and head 3 express four terminals at most.
      {{"genes=4", "head=3", "is_transpositions=0", "functions=N"}, {}, {"terminal coverage", "genes=4", "at most 4"}},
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
      {"genes=10", "head=21", "population=1000", "gene_transpositions=1000", "two_point_recombinations=1000",
       "gene_recombinations=1000", "is_transpositions=1000", "root_transpositions=1000", "recombinations=1000"},
      {"genes=2", "linking=R", "gene_transpositions=0", "gene_recombinations=0"},
      // Two-point recombination is defined on one gene as well.
      {"two_point_recombinations=100"},
      {"gene_transposition_rate=0", "gene_recombination_rate=0.01"},  // both give 0
      // Five genes of head 3 and one-argument functions can hold the five terminals.
      {"genes=5", "head=3", "is_transpositions=0", "functions=N"},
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
  const Shape genes = ExpandVariants(std::vector<std::string>{"genes=3", "linking=X", "gene_transpositions=7",
                                                              "two_point_recombinations=8", "gene_recombinations=12"},
                                     std::vector<std::string>{})[0];
  EXPECT_EQ(genes.genes, 3);
  EXPECT_EQ(genes.linking, 'X');
  EXPECT_EQ(genes.geneTranspositions, 7);
  EXPECT_EQ(genes.twoPointRecombinations, 8);
  EXPECT_EQ(genes.geneRecombinations, 12);
  EXPECT_EQ(ChromosomeLength(genes), 138);
  EXPECT_FALSE(IsClassic(genes));
  // With the operators of genes at 0 and no linking, one gene is the classic experiment.
  EXPECT_TRUE(IsClassic(ExpandVariants(std::vector<std::string>{"genes=1", "two_point_recombinations=0"},
                                       std::vector<std::string>{})[0]));
}

TEST(VariantOptions, CrossProductVariesTheFirstListSlowest) {
  const auto variants =
      ExpandVariants(std::vector<std::string>{"runs=10"}, std::vector<std::string>{"head=5,7", "population=50,100,60"});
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

// Rates: per position for mutation, per individual for the others, the
// recombination count the even number nearest, the lower one on a tie.
TEST(VariantOptions, RatesGiveTheirCountsAtEveryPopulationAndHead) {
  const struct {
    int population, head;
    int mutations, transpositions, recombinations;
  } cases[] = {
      {100, 15, 200, 10, 50},  // the classic counts: 200 of 4600 positions, 10 and 50 of 100
      {50, 15, 100, 5, 24},    // 25 in recombination is a tie: 24
      {200, 15, 400, 20, 100},
      {100, 21, 278, 10, 50},  // 0.0434783 x 6400 = 278.26
      {50, 7, 48, 5, 24},      // 0.0434783 x 1100 = 47.83
      {7, 5, 5, 1, 4},         // 4.87 mutations; 0.7 transpositions round to 1; 3.5 in recombination: 4
      {1000, 21, 2783, 100, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("population " + std::to_string(c.population) + " head " + std::to_string(c.head));
    const std::vector<Shape> variants = ExpandVariants(
        std::vector<std::string>{"population=" + std::to_string(c.population), "head=" + std::to_string(c.head),
                                 "mutation_rate=0.0434783", "is_rate=0.1", "root_rate=0.1", "recombination_rate=0.5"},
        std::vector<std::string>{});
    ASSERT_EQ(variants.size(), 1u);
    EXPECT_EQ(variants[0].mutations, c.mutations);
    EXPECT_EQ(variants[0].isTranspositions, c.transpositions);
    EXPECT_EQ(variants[0].rootTranspositions, c.transpositions);
    EXPECT_EQ(variants[0].recombinations, c.recombinations);
  }
  // Varied, the population keeps the rates and the counts follow it.
  const std::vector<Shape> varied = ExpandVariants(std::vector<std::string>{"recombination_rate=0.3"},
                                                   std::vector<std::string>{"population=50,100,200"});
  ASSERT_EQ(varied.size(), 3u);
  EXPECT_EQ(varied[0].recombinations, 14);  // 15, a tie between 14 and 16
  EXPECT_EQ(varied[1].recombinations, 30);
  EXPECT_EQ(varied[2].recombinations, 60);
  EXPECT_EQ(varied[2].mutations, 200);  // no rate given: the count stands
  // The rates of the operators of genes, and mutation per position of every gene.
  const std::vector<Shape> genes =
      ExpandVariants(std::vector<std::string>{"gene_transposition_rate=0.1", "two_point_recombination_rate=0.3",
                                              "gene_recombination_rate=0.1", "mutation_rate=0.0434783"},
                     std::vector<std::string>{"genes=2,3", "population=50,100"});
  ASSERT_EQ(genes.size(), 4u);
  EXPECT_EQ(genes[0].geneTranspositions, 5);
  EXPECT_EQ(genes[0].twoPointRecombinations, 14);  // 15: a tie between 14 and 16
  EXPECT_EQ(genes[0].geneRecombinations, 4);       // 5: a tie
  EXPECT_EQ(genes[0].mutations, 200);              // 0.0434783 x 50 x 92
  EXPECT_EQ(genes[1].geneRecombinations, 10);
  EXPECT_EQ(genes[3].mutations, 600);  // 0.0434783 x 100 x 138 = 600.001
}

TEST(VariantOptions, ARateWhoseCountIsOutOfRangeIsRefusedBeforeAnyWork) {
  const struct {
    std::vector<std::string> sets, varies;
    std::string expected;
  } cases[] = {
      {{"is_rate=1.5"},
       {},
       "is_transpositions=150, which is_rate=1.5 gives, is out of range; is_transpositions must be 0..population "
       "(population=100)"},
      {{"mutation_rate=30"},
       {},
       "mutations=138000, which mutation_rate=30 gives, is out of range; mutations must be 0..100000 "
       "(population=100 head=15)"},
      {{"root_rate=1", "is_rate=0.1", "recombination_rate=0.5"}, {"population=10,1000"}, ""},
      {{"recombination_rate=1.02"},
       {"population=50,100"},
       "recombinations=102, which recombination_rate=1.02 gives, is out of range; recombinations must be even, "
       "0..population (population=100)"},
      {{"head=4", "is_rate=0.01"}, {}, "insertion-sequence transposition: the insertion site range 1..head-4 is empty"},
      {{"head=4", "is_rate=0.001"}, {}, ""},  // 0.1 rounds to no transposition at all
      {{"is_rate=0.1", "is_transpositions=10"},
       {},
       "is_rate and is_transpositions are both given (--set is_rate=0.1 and --set is_transpositions=10); the rate "
       "sets the count: give one of them"},
      {{"mutations=10"},
       {"mutation_rate=0.1,0.2"},
       "mutation_rate and mutations are both given (--vary mutation_rate=0.1,0.2 and --set mutations=10)"},
      {{"is_rate=0.0000000001"}, {}, "is_rate=0.0000000001 is not a decimal in range"},
      {{"is_rate=1e-3"}, {}, "is_rate=1e-3 is not a decimal in range"},
      {{"is_rate=.5"}, {}, "is_rate=.5 is not a decimal in range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sets.front());
    const std::string message = ErrorOf(c.sets, c.varies);
    if (c.expected.empty()) EXPECT_EQ(message, "");
    else EXPECT_TRUE(message.starts_with(c.expected)) << message;
  }
}

TEST(VariantOptions, TargetsAreVariedWithExpressionsHoldingCommas) {
  const std::vector<Shape> variants = ExpandVariants(std::vector<std::string>{"runs=5"},
                                                     std::vector<std::string>{"target=MAJ(c, a, 3),parity6,classic"});
  ASSERT_EQ(variants.size(), 3u);
  EXPECT_EQ(variants[0].Terminals(), "ca3");
  EXPECT_EQ(variants[1].target, FindNamedRule("parity6")->rule);
  EXPECT_EQ(variants[1].Terminals(), "cbau12");
  EXPECT_EQ(variants[2].Terminals(), "cuau1u3");
  EXPECT_NE(ErrorOf({}, {"target=classic,ffaaffaaffaaffaaa0aa00a0a0aa00a0"}).find("lists target=classic twice"),
            std::string::npos);
}

TEST(VariantOptions, ATerminalSetLackingATargetsCellRunsWithOneWarning) {
  const std::vector<Shape> variants =
      ExpandVariants(std::vector<std::string>{"target=parity6"}, std::vector<std::string>{"terminals=cbau,cbau12"});
  const std::vector<std::string> warnings = TargetWarnings(variants);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "variant target=parity6 terminals=cbau: terminals=cbau lack the cells 1, 2 that target=parity6 depends on, "
            "so no expression can reproduce it");
  EXPECT_TRUE(TargetWarnings(ExpandVariants(std::vector<std::string>{}, std::vector<std::string>{})).empty());
}

TEST(VariantOptions, NoOptionsGiveTheClassicVariantAlone) {
  const auto variants = ExpandVariants(std::vector<std::string>{}, std::vector<std::string>{});
  ASSERT_EQ(variants.size(), 1u);
  EXPECT_TRUE(IsClassic(variants[0]));
  // Setting a classic value explicitly is still the classic experiment.
  EXPECT_TRUE(IsClassic(ExpandVariants(std::vector<std::string>{"head=15", "functions=AAAOOONNNIIIXXXDDDRRRMMM"},
                                       std::vector<std::string>{})[0]));
}

// A stop ends the making of variants at once, however many were asked for.
TEST(VariantOptions, AStopEndsTheExpansionEarly) {
  std::string mutations = "mutations=0";
  for (int m = 1; m < 1000; ++m) (mutations += ',') += std::to_string(m);
  const std::vector<std::string> varies = {mutations, "generations=1,2,3,4,5,6,7,8,9,10"};
  const std::atomic<int> none = 0;
  EXPECT_EQ(ExpandVariants({}, varies, &none).size(), 10000u);
  const std::atomic<int> stopped = SIGINT;
  EXPECT_EQ(ExpandVariants({}, varies, &stopped).size(), 0u);
}

// --variant options, each named by its text.
std::vector<ListedVariant> Listed(const std::vector<std::string>& texts) {
  std::vector<ListedVariant> listed;
  for (const std::string& text : texts) listed.push_back(ReadVariantOption(text));
  return listed;
}

std::vector<std::string> NamesOf(const std::vector<Shape>& variants) {
  std::vector<std::string> names;
  for (const Shape& variant : variants) names.push_back(DescribeSettings(variant));
  return names;
}

TEST(ListedVariants, KeepTheirOrderTakeTheSetValuesAndAreCrossedWithEveryVary) {
  const struct {
    std::vector<std::string> sets, varies, listed;
    std::vector<std::string> expected;
  } cases[] = {
      // As listed, not sorted; a set of ranges no cross product gives.
      {{}, {}, {"head=5", "classic", "population=50"}, {"head=5", "classic", "population=50"}},
      {{},
       {},
       {"population=100 generations=100", "population=500 generations=50"},
       {"classic", "generations=50 population=500"}},
      // One gene has no linking, three have.
      {{}, {}, {"genes=1", "genes=3 linking=O"}, {"classic", "genes=3 linking=O"}},
      {{"runs=2"}, {}, {"", "head=5"}, {"runs=2", "runs=2 head=5"}},
      // Each listed variant in turn, the first --vary slowest.
      {{"runs=2"},
       {"mutations=10,20", "generations=3,4"},
       {"head=5", "population=50"},
       {"runs=2 generations=3 head=5 mutations=10", "runs=2 generations=4 head=5 mutations=10",
        "runs=2 generations=3 head=5 mutations=20", "runs=2 generations=4 head=5 mutations=20",
        "runs=2 generations=3 population=50 mutations=10", "runs=2 generations=4 population=50 mutations=10",
        "runs=2 generations=3 population=50 mutations=20", "runs=2 generations=4 population=50 mutations=20"}},
      // A variant's own count fits the population --vary gives it.
      {{},
       {"population=20,30"},
       {"recombinations=20 is_transpositions=5 root_transpositions=5",
        "is_rate=0.1 root_rate=0.1 recombination_rate=0.5"},
       {"population=20 is_transpositions=5 root_transpositions=5 recombinations=20",
        "population=30 is_transpositions=5 root_transpositions=5 recombinations=20",
        "population=20 is_rate=0.1 root_rate=0.1 recombination_rate=0.5",
        "population=30 is_rate=0.1 root_rate=0.1 recombination_rate=0.5"}},
      {{}, {}, {"\thead=5\t", "runs=2\tgenerations=3"}, {"head=5", "runs=2 generations=3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listed.front() + " ...");
    EXPECT_EQ(NamesOf(ExpandVariants(c.sets, c.varies, Listed(c.listed))), c.expected);
  }
  // An expression's blanks are not those between settings.
  EXPECT_EQ(ExpandVariants({}, {}, Listed({"target=MAJ(c, a, 3) runs=5"})),
            ExpandVariants(std::vector<std::string>{"target=MAJ(c, a, 3)", "runs=5"}, std::vector<std::string>{}));
}

TEST(ListedVariants, EachIsCheckedAloneAndItsMessageNamesIt) {
  std::string thousand = "mutations=0";
  for (int m = 1; m < 1000; ++m) (thousand += ',') += std::to_string(m);
  const struct {
    std::vector<std::string> sets, varies, listed;
    std::string expected;  // the start of the message
  } cases[] = {
      {{}, {}, {"genes=3", "genes=1 linking=O"}, "--variant 'genes=1 linking=O': linking=O"},
      {{}, {}, {"head=2"}, "--variant 'head=2': head=2 is out of range; head must be 3..21"},
      {{}, {}, {"head=5,7"}, "--variant 'head=5,7': head=5,7 is not a whole number; head must be 3..21"},
      {{}, {}, {"head5"}, "--variant 'head5': 'head5' is not of the form NAME=VALUE"},
      {{}, {}, {"heads=5"}, "--variant 'heads=5': unknown setting 'heads'; the settings are runs, generations"},
      {{}, {}, {"classic head=5"}, "--variant 'classic head=5': classic stands alone"},
      {{},
       {},
       {"head=5 head=7"},
       "--variant 'head=5 head=7': setting head is given twice (head=5 in this variant and head=7 in this variant); "
       "head must be 3..21"},
      {{"head=5"},
       {},
       {"population=50", "head=7"},
       "--variant 'head=7': setting head is given twice (--set head=5 and head=7 in this variant); head must be "
       "3..21"},
      {{},
       {"head=5,7"},
       {"head=9"},
       "--variant 'head=9': setting head is given twice (head=9 in this variant and --vary head=5,7); head must be "
       "3..21"},
      {{},
       {"mutation_rate=0.01,0.02"},
       {"mutations=10"},
       "--variant 'mutations=10': mutation_rate and mutations are both given (--vary mutation_rate=0.01,0.02 and "
       "mutations=10 in this variant); the rate sets the count: give one of them"},
      {{},
       {},
       {"population=20"},
       "--variant 'population=20': recombinations=50, its classic value, is out of range; recombinations must be "
       "even, 0..population (population=20); give it in the variant, or with --set or --vary"},
      // Judged with the --vary values it is crossed with.
      {{},
       {"population=100,40"},
       {"recombinations=40", "head=5"},
       "--variant 'head=5': recombinations=50, its classic value, is out of range"},
      {{},
       {},
       {"head=15", "head=5", "classic"},
       "--variant 'head=15' and --variant 'classic' are the same variant, classic, and a sweep runs each variant "
       "once: list it once"},
      {{"runs=2"},
       {"generations=3,4"},
       {"head=5", "population=50", "head=05"},
       "--variant 'head=5' and --variant 'head=05' give the same variants, the first runs=2 generations=3 head=5, "
       "and a sweep runs each variant once: list it once"},
      // The terminals of the target are the terminals given.
      {{},
       {},
       {"target=parity6", "target=parity6 terminals=cbau12"},
       "--variant 'target=parity6' and --variant 'target=parity6 terminals=cbau12' are the same variant, "
       "target=parity6"},
      // Counted before a single variant is made.
      {{},
       {thousand},
       std::vector<std::string>(1001, "classic"),
       "--vary gives 1000 variants for each of the 1001 listed, more than a study may have, at most 1000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    std::string message;
    try {
      ExpandVariants(c.sets, c.varies, Listed(c.listed));
    } catch (const LabError& e) {
      message = e.text;
    }
    EXPECT_TRUE(message.starts_with(c.expected)) << message;
  }
}

TEST(ListedVariants, AStopEndsTheExpansionBetweenListedVariants) {
  const std::atomic<int> stopped = SIGTERM;
  EXPECT_TRUE(ExpandVariants({}, {}, Listed({"head=5", "head=5"}), &stopped).empty());
}

}  // namespace
}  // namespace gep::lab
