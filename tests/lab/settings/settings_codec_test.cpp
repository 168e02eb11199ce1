#include "lab/settings/settings_codec.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/rules.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/settings/baseline.hpp"

namespace gep::lab {
namespace {

std::string ErrorOf(const auto& read) {
  try {
    read();
  } catch (const LabError& e) {
    return e.what();
  }
  return "";
}

// A variant that differs from the classic one in every setting.
Shape EveryOneChanged() {
  Shape s;
  s.runs = 3;
  s.generations = 40;
  s.population = 12;
  s.head = 9;
  s.mutations = 0;
  s.isTranspositions = 12;
  s.rootTranspositions = 0;
  s.recombinations = 12;
  SetFunctionEntries(s, "MMIN");
  return s;
}

// The "settings" object read as the record reader reads it, field by field.
Shape FromJson(const std::string& text) {
  Shape shape;
  unsigned seen = 0;
  const nlohmann::json object = nlohmann::json::parse(text);
  for (const auto& [key, value] : object.items()) ReadSettingsField(shape, seen, key, value);
  FinishSettings(shape, seen);
  return shape;
}

TEST(SettingsCodec, DefaultsAreTheClassicExperiment) {
  const Shape s;
  EXPECT_EQ(s.runs, 100);
  EXPECT_EQ(s.generations, 100);
  EXPECT_EQ(s.population, 100);
  EXPECT_EQ(s.head, 15);
  EXPECT_EQ(TailLength(s.head), 31);
  EXPECT_EQ(GeneLength(s.head), 46);
  EXPECT_EQ(s.mutations, 200);
  EXPECT_EQ(s.isTranspositions, 10);
  EXPECT_EQ(s.rootTranspositions, 10);
  EXPECT_EQ(s.recombinations, 50);
  EXPECT_EQ(s.Functions(), "AAAOOONNNIIIXXXDDDRRRMMM");
  EXPECT_TRUE(IsClassic(s));
  EXPECT_EQ(DescribeSettings(s), "classic");
  EXPECT_TRUE(ChangedAssignments(s).empty());
}

TEST(SettingsCodec, DescriptionListsTheChangedSettingsInTableOrder) {
  Shape s;
  SetFunctionEntries(s, "AO");
  s.population = 50;
  s.head = 5;
  EXPECT_EQ(DescribeSettings(s), "population=50 head=5 functions=AO");
  EXPECT_EQ(ChangedAssignments(s), (std::vector<std::string>{"population=50", "head=5", "functions=AO"}));
  EXPECT_EQ(DescribeSettings(EveryOneChanged()),
            "runs=3 generations=40 population=12 head=9 mutations=0 is_transpositions=12 root_transpositions=0 "
            "recombinations=12 functions=MMIN");
}

TEST(SettingsCodec, DescriptionsReadBack) {
  for (const Shape& shape : {Shape{}, EveryOneChanged()}) {
    SCOPED_TRACE(DescribeSettings(shape));
    EXPECT_EQ(SettingsFromDescription(DescribeSettings(shape)), shape);
  }
}

// A shard header names its variants as a sweep described them; anything else is
// refused with what is wrong.
TEST(SettingsCodec, DescriptionsRefusedSayWhy) {
  const struct {
    std::string name;
    std::string says;
  } cases[] = {
      {"", "is not \"classic\" or NAME=VALUE words"},
      {"head", "is not \"classic\" or NAME=VALUE words"},
      {"head=5 ", "is not \"classic\" or NAME=VALUE words"},
      {"=5", "is not \"classic\" or NAME=VALUE words"},
      {"size=5", "unknown setting 'size'"},
      {"head=5 head=7", "names head twice"},
      {"head=2", "head=2 is out of range; head must be 3..21"},
      {"head=x", "head=x is not a whole number"},
      {"population=20", "recombinations=50 is out of range"},
      {"head=4", "insertion-sequence transposition"},
      {"head=15", "is not named as a sweep names it"},
      {"head=05", "is not named as a sweep names it"},
      {"head=5 population=50", "is not named as a sweep names it"},
      {"Classic", "is not \"classic\" or NAME=VALUE words"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = ErrorOf([&] { SettingsFromDescription(c.name); });
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
  }
}

TEST(SettingsCodec, SettingNamedListsTheSettingsForAnUnknownName) {
  EXPECT_EQ(SettingNamed("head").name, "head");
  EXPECT_EQ(ErrorOf([] { SettingNamed("heads"); }),
            "unknown setting 'heads'; the settings are runs, generations, population, head, mutations, "
            "is_transpositions, root_transpositions, recombinations, functions, target, terminals, coverage, "
            "hit_threshold, mutation_rate, is_rate, root_rate, recombination_rate, genes, linking, "
            "gene_transpositions, two_point_recombinations, gene_recombinations, gene_transposition_rate, "
            "two_point_recombination_rate, gene_recombination_rate, fitness, cells, rows, steps, test_rows");
}

// A refused value leaves the shape as it was.
TEST(SettingsCodec, ReadingARefusedValueChangesNothing) {
  Shape shape;
  for (const char* text : {"2", "x", "99999999999", ""}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ReadSetting(shape, SettingNamed("head"), text), LabError);
    EXPECT_THROW(ReadSetting(shape, SettingNamed("functions"), text), LabError);
    EXPECT_TRUE(IsClassic(shape));
  }
  ReadSetting(shape, SettingNamed("head"), "007");
  EXPECT_EQ(shape.head, 7);
}

TEST(SettingsCodec, JsonListsEveryNameInOrder) {
  EXPECT_EQ(SettingsJson(Shape{}), R"({"runs":100,"generations":100,"population":100,"head":15,"mutations":200,)"
                                   R"("is_transpositions":10,"root_transpositions":10,"recombinations":50,)"
                                   R"("functions":"AAAOOONNNIIIXXXDDDRRRMMM"})");
}

TEST(SettingsCodec, JsonRoundTripsAVariant) {
  EXPECT_EQ(FromJson(SettingsJson(EveryOneChanged())), EveryOneChanged());
  EXPECT_EQ(FromJson(SettingsJson(Shape{})), Shape{});
}

TEST(SettingsCodec, JsonRefusesMalformedSettings) {
  const std::string classic = SettingsJson(Shape{});
  const auto replace = [&](const std::string& from, const std::string& to) {
    std::string text = classic;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {replace("\"head\":15,", ""), "\"settings\" lacks \"head\""},
      {replace("\"head\":15", "\"head\":15,\"heads\":3"), "\"settings\" holds an unknown setting \"heads\""},
      {replace("\"head\":15", "\"head\":\"15\""), "\"head\" is not a non-negative whole number; head must be 3..21"},
      {replace("\"head\":15", "\"head\":15.5"), "head must be 3..21"},
      {replace("\"head\":15", "\"head\":-15"), "head must be 3..21"},
      {replace("\"head\":15", "\"head\":null"), "head must be 3..21"},
      {replace("\"head\":15", "\"head\":2"), "field \"settings\": head=2 is out of range; head must be 3..21"},
      {replace("\"head\":15", "\"head\":18446744073709551615"), "head=18446744073709551615 is out of range"},
      {replace("\"population\":100", "\"population\":30"), "recombinations must be even, 0..population"},
      {replace("\"functions\":\"AAAOOONNNIIIXXXDDDRRRMMM\"", "\"functions\":\"AB\""), "'B'"},
      {replace("\"functions\":\"AAAOOONNNIIIXXXDDDRRRMMM\"", "\"functions\":7"),
       "\"functions\" is not a string; functions must be 1..64"},
      {replace("\"head\":15", "\"head\":3"), "field \"settings\": insertion-sequence transposition"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string message = ErrorOf([&] { FromJson(c.text); });
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }
}

TEST(SettingsCodec, JsonRefusesASettingGivenTwice) {
  Shape shape;
  unsigned seen = 0;
  ReadSettingsField(shape, seen, "head", 5);
  EXPECT_EQ(ErrorOf([&] { ReadSettingsField(shape, seen, "head", 7); }), "field \"head\" appears twice");
  EXPECT_EQ(shape.head, 5);
}

// The guide's table of settings is the table the codec reads and writes: one
// row per setting, in its order, with its classic value and range.
TEST(SettingsCodec, GuideTableIsTheTableOfSettings) {
  std::ifstream guide(std::filesystem::path(GEP_SOURCE_DIR).parent_path() / "docs" / "variants.md");
  ASSERT_TRUE(guide) << "docs/variants.md";
  std::vector<std::vector<std::string>> rows;
  bool inTable = false;
  for (std::string line; std::getline(guide, line);) {
    if (line == "## Settings") inTable = true;
    if (!inTable || !line.starts_with("| `")) continue;
    std::vector<std::string> cells;
    std::istringstream in(line.substr(2));
    for (std::string cell; std::getline(in, cell, '|');) cells.push_back(cell.substr(cell.find_first_not_of(' ')));
    rows.push_back(cells);
    if (rows.size() == kSettings.size()) break;
  }
  ASSERT_EQ(rows.size(), kSettings.size());
  for (std::size_t i = 0; i < kSettings.size(); ++i) {
    const Setting& setting = kSettings[i];
    SCOPED_TRACE(setting.name);
    ASSERT_EQ(rows[i].size(), 3u);
    EXPECT_EQ(rows[i][0], "`" + std::string(setting.name) + "` ");
    const std::string classic = SettingText(Shape{}, setting);
    switch (setting.kind) {
      case SettingKind::kCount:
        EXPECT_TRUE(rows[i][1].starts_with(classic + " ")) << rows[i][1];
        EXPECT_TRUE(rows[i][2].starts_with(AllowedRange(setting))) << rows[i][2];
        break;
      case SettingKind::kFunctions:
      case SettingKind::kTerminals:
        EXPECT_TRUE(rows[i][1].starts_with("`" + classic + "`")) << rows[i][1];
        EXPECT_TRUE(
            rows[i][2].starts_with(std::to_string(setting.lo) + ".." + std::to_string(setting.hi) + " letters"));
        for (const char letter : setting.kind == SettingKind::kFunctions ? kFunctionLetters : kCellLetterText)
          EXPECT_NE(rows[i][2].find(letter), std::string::npos) << letter;
        break;
      case SettingKind::kTarget:
      case SettingKind::kCoverage:
      case SettingKind::kFitness: EXPECT_TRUE(rows[i][1].starts_with("`" + classic + "`")) << rows[i][1]; break;
      case SettingKind::kLinking:
        EXPECT_TRUE(rows[i][1].starts_with("`" + classic + "`")) << rows[i][1];
        for (const char letter : kLinkingLetters) EXPECT_NE(rows[i][2].find(letter), std::string::npos) << letter;
        break;
      case SettingKind::kRate:
        // Not given in the classic experiment: its count stands.
        EXPECT_EQ(classic, "");
        EXPECT_TRUE(rows[i][1].starts_with("none")) << rows[i][1];
        EXPECT_TRUE(rows[i][2].starts_with("a decimal 0..1000")) << rows[i][2];
        break;
    }
  }
}

// Variants of the settings that are not part of every record.
Shape WithNewSettings(std::initializer_list<std::string> assignments) {
  Shape shape;
  bool terminals = false, threshold = false;
  for (const std::string& a : assignments) {
    const auto equals = a.find('=');
    ReadSetting(shape, SettingNamed(a.substr(0, equals)), a.substr(equals + 1));
    terminals = terminals || a.starts_with("terminals=");
    threshold = threshold || a.starts_with("hit_threshold=");
  }
  CompleteShape(shape, terminals, threshold);
  CheckShape(shape);
  return shape;
}

// Density fitness counts every row unless a threshold is given; a variant's
// name and record state the threshold only where it is not the fitness's own,
// and read back the same.
TEST(SettingsCodec, DensityFitnessHasItsOwnThreshold) {
  const Shape density = WithNewSettings({"fitness=density"});
  EXPECT_EQ(density.hitThreshold, 0);
  EXPECT_EQ(DescribeSettings(density), "fitness=density");
  const Shape classicThreshold = WithNewSettings({"fitness=density", "hit_threshold=96"});
  EXPECT_EQ(classicThreshold.hitThreshold, 96);
  EXPECT_EQ(DescribeSettings(classicThreshold), "hit_threshold=96 fitness=density");
  EXPECT_EQ(WithNewSettings({"hit_threshold=96"}).hitThreshold, 96);
  EXPECT_EQ(DescribeSettings(WithNewSettings({"hit_threshold=0"})), "hit_threshold=0");
  for (const Shape& shape :
       {density, classicThreshold, WithNewSettings({"fitness=density", "cells=151", "steps=400"})}) {
    EXPECT_EQ(SettingsFromDescription(DescribeSettings(shape)), shape) << DescribeSettings(shape);
    EXPECT_EQ(FromJson(SettingsJson(shape)), shape) << SettingsJson(shape);
  }
}

TEST(SettingsCodec, TargetsAreReadByNameHexOrExpression) {
  const Rule parity = FindNamedRule("parity6")->rule;
  EXPECT_EQ(ReadTarget("parity6"), parity);
  EXPECT_EQ(ReadTarget("C33C3CC33CC3C33C3CC3C33CC33C3CC3"), parity);
  EXPECT_EQ(ReadTarget("NOT (c XOR b XOR a XOR u XOR 1 XOR 2)"), parity);
  // One cell alone: exactly the patterns in which it is 1.
  EXPECT_EQ(RuleHex(ReadTarget("c")), "ffffffffffffffff0000000000000000");
  EXPECT_EQ(RuleHex(ReadTarget("u")), "ff00ff00ff00ff00ff00ff00ff00ff00");
  const std::string message = ErrorOf([] { ReadTarget("parity7"); });
  EXPECT_TRUE(
      message.starts_with("target=parity7 is not a name, 32 hex digits or an expression: 'parity7' at "
                          "character 1"))
      << message;
  EXPECT_NE(message.find("target must be classic, majority, gkl, multiplexer6, parity6, 32 hex digits or an "
                         "expression of the cells"),
            std::string::npos);
}

TEST(SettingsCodec, AnotherTargetDrawsTheCellsItDependsOnUnlessTerminalsAreGiven) {
  EXPECT_EQ(WithNewSettings({"target=parity6"}).Terminals(), "cbau12");
  EXPECT_EQ(WithNewSettings({"target=gkl"}).Terminals(), "cau13");
  EXPECT_EQ(WithNewSettings({"target=classic"}).Terminals(), "cuau1u3");
  EXPECT_EQ(WithNewSettings({"target=parity6", "terminals=ccbau12"}).Terminals(), "ccbau12");
  // Read off the truth table, not off the cells an expression names: MAJ(a, a, b) is a, and a cell that
  // cannot change the value does not count.
  EXPECT_EQ(WithNewSettings({"target=3 OR MAJ(a, a, b)"}).Terminals(), "a3");
  EXPECT_EQ(WithNewSettings({"target=(c AND NOT c) OR (u XOR 2)"}).Terminals(), "u2");
  EXPECT_EQ(ErrorOf([] { WithNewSettings({"target=c OR (a AND NOT a)"}); }),
            "target=ffffffffffffffff0000000000000000 depends on the cell c alone, and terminals must be at least 2 "
            "letters; give terminals");
  EXPECT_EQ(ErrorOf([] { WithNewSettings({"target=c"}); }),
            "target=ffffffffffffffff0000000000000000 depends on the cell c alone, and terminals must be at least 2 "
            "letters; give terminals");
  EXPECT_EQ(ErrorOf([] { WithNewSettings({"terminals=c"}); }),
            "terminals=c has 1 letter; terminals must be 2..32 letters from cbau123");
  EXPECT_EQ(ErrorOf([] { WithNewSettings({"terminals=cux"}); }),
            "terminals=cux holds 'x', which is not a cell; terminals must be 2..32 letters from cbau123");
  EXPECT_EQ(ErrorOf([] { WithNewSettings({"coverage=some"}); }),
            "coverage=some is neither all nor none; coverage must be all or none");
  EXPECT_EQ(ErrorOf([] { WithNewSettings({"hit_threshold=128"}); }),
            "hit_threshold=128 is out of range; hit_threshold must be 0..127");
  // Every distinct terminal must fit an expression of the head.
  EXPECT_NE(ErrorOf([] {
              WithNewSettings({"head=3", "is_transpositions=0", "functions=AO", "terminals=cbau1"});
            })
                .find("terminal coverage: with head=3 and functions=AO an expression has at most 4 terminals, fewer "
                      "than the 5 (c, b, a, u, 1)"),
            std::string::npos);
  EXPECT_EQ(ErrorOf([] { WithNewSettings({"head=3", "is_transpositions=0", "functions=AO", "terminals=cbau"}); }), "");
  EXPECT_EQ(
      WithNewSettings({"head=3", "is_transpositions=0", "functions=AO", "terminals=cbau1", "coverage=none"}).coverAll,
      false);
}

TEST(SettingsCodec, NewSettingsAreNamedWhenTheyAreNotClassic) {
  EXPECT_EQ(DescribeSettings(WithNewSettings({"target=parity6"})), "target=parity6");
  EXPECT_EQ(DescribeSettings(WithNewSettings({"target=parity6", "terminals=cbau123"})),
            "target=parity6 terminals=cbau123");
  EXPECT_EQ(DescribeSettings(WithNewSettings({"target=a AND 2"})), "target=cccc0000cccc0000cccc0000cccc0000");
  EXPECT_EQ(DescribeSettings(WithNewSettings({"coverage=none", "hit_threshold=0"})), "coverage=none hit_threshold=0");
  // A count a rate sets is named by its rate.
  EXPECT_EQ(DescribeSettings(WithNewSettings({"population=50", "mutation_rate=0.05", "recombination_rate=0.5"})),
            "population=50 mutation_rate=0.05 recombination_rate=0.5");
  EXPECT_EQ(DescribeSettings(WithNewSettings({"target=classic", "hit_threshold=96", "coverage=all"})), "classic");
  for (const Shape& shape : {WithNewSettings({"target=parity6", "terminals=cbau123", "coverage=none"}),
                             WithNewSettings({"target=a AND 2", "hit_threshold=0"}),
                             WithNewSettings({"population=50", "head=7", "mutation_rate=0.05", "is_rate=0.1",
                                              "root_rate=0.125", "recombination_rate=0.5"})}) {
    SCOPED_TRACE(DescribeSettings(shape));
    EXPECT_EQ(SettingsFromDescription(DescribeSettings(shape)), shape);
    EXPECT_EQ(FromJson(SettingsJson(shape)), shape);
  }
}

// A classic record gains nothing; a variant's record names its target by hex,
// its terminals, and each rate beside the count it gave.
TEST(SettingsCodec, RecordsNameTheTargetAsHexAndRatesBesideTheirCounts) {
  const std::string classic =
      "{\"runs\":100,\"generations\":100,\"population\":100,\"head\":15,\"mutations\":200,\"is_transpositions\":10,"
      "\"root_transpositions\":10,\"recombinations\":50,\"functions\":\"AAAOOONNNIIIXXXDDDRRRMMM\"";
  EXPECT_EQ(SettingsJson(Shape{}), classic + "}");
  EXPECT_EQ(SettingsJson(WithNewSettings({"target=classic", "coverage=all", "hit_threshold=96"})), classic + "}");
  EXPECT_EQ(
      SettingsJson(WithNewSettings({"target=parity6", "coverage=none"})),
      classic + ",\"target\":\"c33c3cc33cc3c33c3cc3c33cc33c3cc3\",\"terminals\":\"cbau12\",\"coverage\":\"none\"}");
  const Shape rates = WithNewSettings({"population=50", "mutation_rate=0.0434783", "recombination_rate=0.5"});
  EXPECT_EQ(
      SettingsJson(rates),
      "{\"runs\":100,\"generations\":100,\"population\":50,\"head\":15,\"mutations\":100,\"is_transpositions\":10,"
      "\"root_transpositions\":10,\"recombinations\":24,\"functions\":\"AAAOOONNNIIIXXXDDDRRRMMM\","
      "\"mutation_rate\":0.0434783,\"recombination_rate\":0.5}");
  // The count must be the one the rate gives.
  std::string changed = SettingsJson(rates);
  changed.replace(changed.find("\"mutations\":100"), 15, "\"mutations\":101");
  EXPECT_EQ(ErrorOf([&] { FromJson(changed); }),
            "field \"settings\": mutation_rate=0.0434783 gives 100, not the 101 the record names");
  EXPECT_EQ(ErrorOf([] {
              FromJson(R"({"runs":100,"generations":100,"population":100,"head":15,"mutations":200,
    "is_transpositions":10,"root_transpositions":10,"recombinations":50,"functions":"AO","mutation_rate":0.0000000001})");
            }),
            "field \"settings\": mutation_rate=a number of more than nine places is not a decimal in range; "
            "mutation_rate must be a decimal 0..1000 with at most 9 digits after the point");
}

// The settings of genes: named and recorded only when not classic, the
// default linking never, and read back from both.
TEST(SettingsCodec, GenesAndTheirOperatorsAreNamedAndRecordedWhenNotClassic) {
  const std::string classic =
      "{\"runs\":100,\"generations\":100,\"population\":100,\"head\":15,\"mutations\":200,\"is_transpositions\":10,"
      "\"root_transpositions\":10,\"recombinations\":50,\"functions\":\"AAAOOONNNIIIXXXDDDRRRMMM\"";
  const Shape linked = WithNewSettings({"head=5", "genes=3", "linking=O", "gene_transpositions=10",
                                        "two_point_recombinations=20", "gene_recombinations=10"});
  EXPECT_EQ(DescribeSettings(linked),
            "head=5 genes=3 linking=O gene_transpositions=10 two_point_recombinations=20 gene_recombinations=10");
  EXPECT_EQ(
      SettingsJson(linked),
      "{\"runs\":100,\"generations\":100,\"population\":100,\"head\":5,\"mutations\":200,\"is_transpositions\":10,"
      "\"root_transpositions\":10,\"recombinations\":50,\"functions\":\"AAAOOONNNIIIXXXDDDRRRMMM\",\"genes\":3,"
      "\"linking\":\"O\",\"gene_transpositions\":10,\"two_point_recombinations\":20,\"gene_recombinations\":10}");
  const Shape byDefault = WithNewSettings({"genes=2", "linking=A"});
  // Several genes name their linking even when it is the default.
  EXPECT_EQ(DescribeSettings(byDefault), "genes=2 linking=A");
  EXPECT_EQ(SettingsJson(byDefault), classic + ",\"genes\":2,\"linking\":\"A\"}");
  const Shape rates = WithNewSettings({"population=50", "genes=2", "gene_transposition_rate=0.1",
                                       "two_point_recombination_rate=0.3", "gene_recombination_rate=0.2"});
  EXPECT_EQ(DescribeSettings(rates),
            "population=50 genes=2 linking=A gene_transposition_rate=0.1 two_point_recombination_rate=0.3 "
            "gene_recombination_rate=0.2");
  EXPECT_EQ(rates.twoPointRecombinations, 14);
  EXPECT_NE(SettingsJson(rates).find("\"gene_transpositions\":5,\"two_point_recombinations\":14,"
                                     "\"gene_recombinations\":10,\"gene_transposition_rate\":0.1,"
                                     "\"two_point_recombination_rate\":0.3,\"gene_recombination_rate\":0.2}"),
            std::string::npos)
      << SettingsJson(rates);
  for (const Shape& shape : {linked, byDefault, rates, WithNewSettings({"two_point_recombinations=30"})}) {
    SCOPED_TRACE(DescribeSettings(shape));
    EXPECT_EQ(SettingsFromDescription(DescribeSettings(shape)), shape);
    EXPECT_EQ(FromJson(SettingsJson(shape)), shape);
  }
  // Variants sort by the settings of genes after every other one.
  EXPECT_LT(byDefault, WithNewSettings({"genes=2", "linking=O"}));
  EXPECT_LT(WithNewSettings({"genes=2", "linking=X"}), WithNewSettings({"genes=2", "linking=D"}));
  EXPECT_LT(Shape{}, byDefault);

  const struct {
    std::string text;
    std::string expected;
  } refused[] = {
      {classic + ",\"linking\":\"O\"}",
       "field \"settings\": linking=O joins the genes of a chromosome, and genes=1 has one"},
      {classic + ",\"genes\":2,\"linking\":\"N\"}", "linking=N is not a two-argument function"},
      {classic + ",\"genes\":2,\"linking\":79}", "\"linking\" is not a string"},
      {classic + ",\"genes\":11}", "genes=11 is out of range; genes must be 1..10"},
      {classic + ",\"gene_recombinations\":2}", "gene_recombinations=2, which exchanges whole genes"},
      {classic + ",\"genes\":2,\"gene_transpositions\":10,\"gene_transposition_rate\":0.2}",
       "gene_transposition_rate=0.2 gives 20, not the 10 the record names"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.text);
    const std::string message = ErrorOf([&] { FromJson(c.text); });
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }
  // A name a sweep never writes: the default linking of one gene.
  EXPECT_NE(ErrorOf([] { SettingsFromDescription("linking=A"); }).find("is not named as a sweep names it"),
            std::string::npos);
  EXPECT_NE(ErrorOf([] { SettingsFromDescription("linking=R"); }).find("genes=1 has one"), std::string::npos);
}

TEST(Baseline, IsTheClassicVariantOrTheFirst) {
  Shape a, b, classic;
  a.head = 5;
  b.head = 7;
  EXPECT_EQ(BaselineIndex(std::vector<Shape>{a, b, classic}), 2u);
  EXPECT_EQ(BaselineIndex(std::vector<Shape>{b, a}), 0u);
}

// A study of another target has no classic variant; its baseline is the one
// with the classic head, whatever the order, and with no such variant the first.
TEST(Baseline, IsTheClassicOfAStudyWhoseVariantsShareASetting) {
  Shape head5, head7, head15;
  for (Shape* shape : {&head5, &head7, &head15}) shape->target = FindNamedRule("multiplexer6")->rule;
  head5.head = 5;
  head7.head = 7;
  EXPECT_EQ(BaselineIndex(std::vector<Shape>{head5, head7, head15}), 2u);
  EXPECT_EQ(BaselineIndex(std::vector<Shape>{head5, head7}), 0u);
  // Each differs from the classic in a setting the other does not share:
  // the first, then, whichever it is.
  Shape other = head15;
  other.head = 5;
  other.target = kClassicRule;
  EXPECT_EQ(BaselineIndex(std::vector<Shape>{head15, other}), 0u);
  EXPECT_EQ(BaselineIndex(std::vector<Shape>{other, head15}), 0u);
}

}  // namespace
}  // namespace gep::lab
