#include "lab/records/record_json.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lab/common/lab_error.hpp"
#include "lab/record_lines.hpp"
#include "lab/settings/baseline.hpp"
#include "lab/settings/settings_codec.hpp"

namespace gep::lab {
namespace {

// Three runs of three generations; the population of the last dies out at
// its second. The line parses, though no execution writes it (see
// record_checks_test.cpp).
ExecutionRecord SmallRecord() {
  ExecutionRecord record;
  record.seed = 4294967295u;
  record.settings = SmallShape(3, 3);
  record.runs = {
      {std::nullopt, {1, 100, 112}, 2, {}, {}},
      {1, {120, 128, 128}, 0, {}, {}},
      {std::nullopt, {110, 0}, 0, {}, {}},
  };
  record.successfulRuns = 1;
  record.firstWinner = Winner{1, 1, std::string(46, 'u'), "u"};
  record.version = "1.1 (0123456789ab)";
  record.elapsedSeconds = 0.25;
  record.cpuSeconds = 0.125;
  return record;
}

TEST(RecordJson, WritesTheFieldsInTheirOrderWithTheBuildAndTimesLast) {
  EXPECT_EQ(ToJsonLine(SmallRecord()),
            "{\"seed\":4294967295,\"settings\":{\"runs\":3,\"generations\":3,\"population\":100,\"head\":15,"
            "\"mutations\":200,\"is_transpositions\":10,\"root_transpositions\":10,\"recombinations\":50,"
            "\"functions\":\"AAAOOONNNIIIXXXDDDRRRMMM\"},"
            "\"successful_runs\":1,\"success_rate\":0.3333333333333333,\"runs\":["
            "{\"first_success\":null,\"best_fitness\":[1,100,112],\"restarts\":2},"
            "{\"first_success\":1,\"best_fitness\":[120,128,128],\"restarts\":0},"
            "{\"first_success\":null,\"best_fitness\":[110,0],\"restarts\":0}],"
            "\"first_winner\":{\"run\":1,\"generation\":1,\"chromosome\":\"" +
                std::string(46, 'u') +
                "\",\"expression\":\"u\"},\"version\":\"1.1 (0123456789ab)\",\"elapsed_seconds\":0.25,"
                "\"cpu_seconds\":0.125}");
}

TEST(RecordJson, ReadsBackWhatItWrites) {
  ExecutionRecord record = SmallRecord();
  const std::string line = ToJsonLine(record);
  EXPECT_EQ(ToJsonLine(ParseJsonLine(line)), line);
  record.firstWinner.reset();
  record.runs[1] = {std::nullopt, {120, 121, 122}, 0, {}, {}};
  record.successfulRuns = 0;
  EXPECT_EQ(ToJsonLine(ParseJsonLine(ToJsonLine(record))), ToJsonLine(record));
}

TEST(RecordJson, ReadsLinesWrittenBeforeTheBuildAndCpuTimeWereRecorded) {
  ExecutionRecord record = SmallRecord();
  record.version.reset();
  record.cpuSeconds.reset();
  const std::string old = ToJsonLine(record);
  EXPECT_EQ(old.find("version"), std::string::npos);
  EXPECT_TRUE(old.ends_with(",\"elapsed_seconds\":0.25}")) << old;
  const ExecutionRecord read = ParseJsonLine(old);
  EXPECT_FALSE(read.version);
  EXPECT_FALSE(read.cpuSeconds);
  EXPECT_EQ(ToJsonLine(read), old);
}

// Lines that do not parse as a record; what a parsed record must also be is
// CheckRecord's (record_checks_test.cpp).
TEST(RecordJson, RejectsLinesThatAreNotRecords) {
  const std::string good = ToJsonLine(SmallRecord());
  const auto replaced = [&](const std::string& from, const std::string& to) { return Replaced(good, from, to); };
  const struct {
    std::string line;
    const char* says;
  } cases[] = {
      {"{\"seed\":1,", "not valid JSON"},
      {"", "not valid JSON"},
      {"[1,2]", "not a JSON object"},
      {replaced("\"seed\":4294967295", "\"seed\":4294967296"), "\"seed\" is out of range"},
      {replaced("\"seed\":4294967295", "\"seed\":-1"), "\"seed\" is out of range"},
      {replaced("\"seed\":4294967295", "\"seed\":\"7\""), "\"seed\" is not an integer"},
      {replaced("\"seed\":4294967295,", ""), "missing field \"seed\""},
      {replaced("[120,128,128]", "[120,129,128]"), "not a fitness in run 1"},
      {replaced("\"restarts\":2", "\"restarts\":-2"), "\"restarts\" is out of range"},
      {replaced("\"elapsed_seconds\":0.25", "\"elapsed_seconds\":null"), "\"elapsed_seconds\" is not a number"},
      {replaced("\"cpu_seconds\":0.125", "\"cpu_seconds\":\"0.1\""), "\"cpu_seconds\" is not a number"},
      {replaced("\"cpu_seconds\":0.125", "\"cpu_seconds\":-1"), "\"cpu_seconds\" is not a number"},
      {replaced("\"1.1 (0123456789ab)\"", "11"), "\"version\" is not a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      ParseJsonLine(c.line);
      ADD_FAILURE() << "accepted";
    } catch (const LabError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
    }
  }
}

// SmallRecord as version 2 writes it, each run with its individuals: the
// winner of run 1 is the first winner.
ExecutionRecord SmallRecordWithIndividuals() {
  ExecutionRecord record = SmallRecord();
  record.runs[0].lastBest = RunIndividual{2, std::string(46, 'a'), "a"};
  record.runs[1].winner = RunIndividual{1, std::string(46, 'u'), "u"};
  record.runs[1].lastBest = RunIndividual{2, std::string(46, 'u'), "u"};
  record.runs[2].lastBest = RunIndividual{1, std::string(46, 'c'), "c"};
  return record;
}

std::string IndividualText(int generation, char symbol) {
  return "{\"generation\":" + std::to_string(generation) + ",\"chromosome\":\"" + std::string(46, symbol) +
         "\",\"expression\":\"" + symbol + "\"}";
}

TEST(RecordJson, WritesTheVersionAfterTheSeedAndEachRunsIndividualsAfterItsRestarts) {
  const std::string line = ToJsonLine(SmallRecordWithIndividuals());
  EXPECT_TRUE(line.starts_with("{\"seed\":4294967295,\"record\":2,\"settings\":{")) << line;
  EXPECT_NE(line.find("\"runs\":[{\"first_success\":null,\"best_fitness\":[1,100,112],\"restarts\":2,"
                      "\"winner\":null,\"last_best\":" +
                      IndividualText(2, 'a') +
                      "},{\"first_success\":1,\"best_fitness\":[120,128,128],\"restarts\":0,\"winner\":" +
                      IndividualText(1, 'u') + ",\"last_best\":" + IndividualText(2, 'u') +
                      "},{\"first_success\":null,\"best_fitness\":[110,0],\"restarts\":0,\"winner\":null,"
                      "\"last_best\":" +
                      IndividualText(1, 'c') + "}],\"first_winner\":"),
            std::string::npos)
      << line;

  const ExecutionRecord read = ParseJsonLine(line);
  EXPECT_EQ(read.recordVersion, 2);
  EXPECT_FALSE(read.runs[0].winner);
  ASSERT_TRUE(read.runs[1].winner && read.runs[2].lastBest);
  EXPECT_EQ(read.runs[1].winner->generation, 1);
  EXPECT_EQ(read.runs[1].winner->chromosome, std::string(46, 'u'));
  EXPECT_EQ(read.runs[2].lastBest->generation, 1);
  EXPECT_EQ(read.runs[2].lastBest->expression, "c");
  EXPECT_EQ(ToJsonLine(read), line);

  // "record" may stand anywhere in the object.
  std::string moved = Replaced(line, "\"record\":2,", "");
  moved.insert(moved.size() - 1, ",\"record\":2");
  EXPECT_EQ(ToJsonLine(ParseJsonLine(moved)), line);
}

// SmallRecordWithIndividuals scored on the density task: each run with the
// rule of its last best measured on 10,000 test rows.
ExecutionRecord SmallDensityRecord() {
  ExecutionRecord record = SmallRecordWithIndividuals();
  record.settings->fitness = FitnessKind::kDensity;
  record.settings->hitThreshold = 0;
  const int classified[] = {6154, 10000, 0};
  for (std::size_t i = 0; i < record.runs.size(); ++i)
    record.runs[i].bestRule = BestRule{FindNamedRule("gkl")->rule, classified[i], 10000, std::nullopt};
  return record;
}

TEST(RecordJson, WritesEachRunsBestRuleAfterItsLastBestInADensityRecord) {
  const std::string line = ToJsonLine(SmallDensityRecord());
  const std::string gkl = RuleHex(FindNamedRule("gkl")->rule);
  EXPECT_NE(line.find("\"fitness\":\"density\"}"), std::string::npos) << line;
  EXPECT_NE(line.find("\"last_best\":" + IndividualText(2, 'a') + ",\"best_rule\":{\"hex\":\"" + gkl +
                      "\",\"classified\":6154,\"rows\":10000,\"share\":0.6154}},"),
            std::string::npos)
      << line;
  // Shares of every row and of none are written as the lab writes any share.
  EXPECT_NE(line.find("\"classified\":10000,\"rows\":10000,\"share\":1.0}"), std::string::npos) << line;
  EXPECT_NE(line.find("\"classified\":0,\"rows\":10000,\"share\":0.0}"), std::string::npos) << line;

  const ExecutionRecord read = ParseJsonLine(line);
  ASSERT_TRUE(read.runs[0].bestRule);
  EXPECT_EQ(read.runs[0].bestRule->rule, FindNamedRule("gkl")->rule);
  EXPECT_EQ(read.runs[0].bestRule->classified, 6154);
  EXPECT_EQ(read.runs[0].bestRule->rows, 10000);
  EXPECT_EQ(read.runs[0].bestRule->statedShare, 0.6154);
  EXPECT_EQ(ToJsonLine(read), line);
  // The settings may come after the runs.
  std::string moved = Replaced(line, ",\"settings\":" + SettingsJson(*read.settings), "");
  moved.insert(moved.size() - 1, ",\"settings\":" + SettingsJson(*read.settings));
  EXPECT_EQ(ToJsonLine(ParseJsonLine(moved)), line);
}

TEST(RecordJson, ReadsAndWritesALineOfVersion1AsItWas) {
  // SmallRecord's line is one of version 1: its runs carry no individuals.
  const std::string old = ToJsonLine(SmallRecord());
  EXPECT_EQ(old.find("\"record\""), std::string::npos);
  EXPECT_EQ(old.find("winner\":null"), std::string::npos);
  const ExecutionRecord read = ParseJsonLine(old);
  EXPECT_EQ(read.recordVersion, 1);
  for (const RunRecord& run : read.runs) EXPECT_FALSE(run.winner || run.lastBest);
  EXPECT_EQ(ToJsonLine(read), old);
  // A record that states version 1 is written so whatever its runs hold.
  ExecutionRecord stated = SmallRecordWithIndividuals();
  stated.recordVersion = 1;
  EXPECT_EQ(ToJsonLine(stated), old);
}

TEST(RecordJson, RefusesRunsThatDoNotHoldWhatTheirVersionHolds) {
  const std::string v2 = ToJsonLine(SmallRecordWithIndividuals());
  const std::string v1 = ToJsonLine(SmallRecord());
  const std::string lastOfRun2 = ",\"last_best\":" + IndividualText(1, 'c');
  const std::string density = ToJsonLine(SmallDensityRecord());
  const std::string gkl = RuleHex(FindNamedRule("gkl")->rule);
  const std::string bestRule0 =
      ",\"best_rule\":{\"hex\":\"" + gkl + "\",\"classified\":6154,\"rows\":10000,\"share\":0.6154}";
  const auto density0 = [&](const std::string& from, const std::string& to) {
    return Replaced(density, bestRule0, Replaced(bestRule0, from, to));
  };
  const struct {
    const char* name;
    std::string line;
    const char* says;
  } cases[] = {
      {"a winner in a line of version 1", Replaced(v1, "\"restarts\":2", "\"restarts\":2,\"winner\":null"),
       "run 0 holds \"winner\", a field of records of version 2, but the line states no \"record\""},
      {"a last best in a line of version 1",
       Replaced(v1, "\"best_fitness\":[110,0],\"restarts\":0", "\"best_fitness\":[110,0],\"restarts\":0" + lastOfRun2),
       "run 2 holds \"last_best\", a field of records of version 2"},
      {"the individuals without the version", Replaced(v2, "\"record\":2,", ""),
       "run 0 holds \"winner\", a field of records of version 2, but the line states no \"record\""},
      {"a last best missing", Replaced(v2, lastOfRun2, ""),
       "missing field \"last_best\" in run 2, which a record of version 2 holds"},
      {"a winner missing", Replaced(v2, "\"restarts\":2,\"winner\":null", "\"restarts\":2"),
       "missing field \"winner\" in run 0, which a record of version 2 holds"},
      {"a later version", Replaced(v2, "\"record\":2", "\"record\":3"),
       "the line is a record of version 3, newer than this gep-lab reads (versions 1 to 2): read it with the "
       "gep-lab that wrote it or a later one"},
      {"a version beyond the signed integers", Replaced(v2, "\"record\":2", "\"record\":18446744073709551615"),
       "the line is a record of version above 2, newer than this gep-lab reads"},
      {"version 1 stated", Replaced(v2, "\"record\":2", "\"record\":1"),
       "field \"record\" is 1, which no line states: a record of version 1 has no \"record\""},
      {"a version as text", Replaced(v2, "\"record\":2", "\"record\":\"2\""), "field \"record\" is not an integer"},
      {"the version twice", Replaced(v2, "\"record\":2", "\"record\":2,\"record\":2"),
       "field \"record\" appears twice"},
      {"a null last best", Replaced(v2, lastOfRun2, ",\"last_best\":null"),
       "field \"last_best\" is not an object in run 2"},
      {"a winner of another kind", Replaced(v2, "\"restarts\":2,\"winner\":null", "\"restarts\":2,\"winner\":[]"),
       "field \"winner\" is neither an object nor null in run 0"},
      {"a winner without its expression", Replaced(v2, ",\"expression\":\"u\"}", "}"),
       "missing field \"expression\" of \"winner\" in run 1"},
      {"a last best without its generation",
       Replaced(v2, "{\"generation\":1,\"chromosome\":\"ccc", "{\"chromosome\":\"ccc"),
       "missing field \"generation\" of \"last_best\" in run 2"},
      {"a negative generation", Replaced(v2, "{\"generation\":2,", "{\"generation\":-2,"),
       "field \"generation\" is out of range"},
      {"a chromosome as a number", Replaced(v2, "\"chromosome\":\"" + std::string(46, 'a') + "\"", "\"chromosome\":1"),
       "field \"chromosome\" is not a string"},
      // The best rule: in every run of a density record, in no other.
      {"a best rule missing with density fitness", Replaced(density, bestRule0, ""),
       "missing field \"best_rule\" in run 0, which a record of fitness=density holds"},
      {"a best rule with the target's cases", Replaced(v2, lastOfRun2, lastOfRun2 + bestRule0),
       "run 2 holds \"best_rule\", which only a record of fitness=density holds"},
      {"a best rule without the version", Replaced(density, "\"record\":2,", ""),
       "run 0 holds \"winner\", a field of records of version 2, but the line states no \"record\""},
      {"a best rule alone in a line of version 1", Replaced(v1, "\"restarts\":2", "\"restarts\":2" + bestRule0),
       "run 0 holds \"best_rule\", a field of records of version 2, but the line states no \"record\""},
      {"a best rule twice", Replaced(density, bestRule0, bestRule0 + bestRule0), "field \"best_rule\" appears twice"},
      {"a null best rule", Replaced(density, bestRule0, ",\"best_rule\":null"),
       "field \"best_rule\" is not an object in run 0"},
      {"a best rule without its share", density0(",\"share\":0.6154", ""),
       "missing field \"share\" of \"best_rule\" in run 0"},
      {"a best rule without its hex", density0("\"hex\":\"" + gkl + "\",", ""),
       "missing field \"hex\" of \"best_rule\" in run 0"},
      {"a hex of 31 digits", density0(gkl, gkl.substr(1)),
       "field \"hex\" of \"best_rule\" is not 32 hex digits in run 0"},
      {"a hex of other letters", density0(gkl, "x" + gkl.substr(1)),
       "field \"hex\" of \"best_rule\" is not 32 hex digits in run 0"},
      {"a hex as a number", density0("\"" + gkl + "\"", "1"), "field \"hex\" is not a string"},
      {"negative rows classified", density0("6154", "-1"), "field \"classified\" is out of range"},
      {"rows as a decimal", density0("10000", "10000.5"), "field \"rows\" is not an integer"},
      {"a share as text", density0("0.6154", "\"0.6154\""),
       "field \"share\" of \"best_rule\" is not a number in run 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseJsonLine(c.line);
      ADD_FAILURE() << "accepted";
    } catch (const LabError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

constexpr const char* kClassicSettings =
    "\"settings\":{\"runs\":100,\"generations\":100,\"population\":100,\"head\":15,\"mutations\":200,"
    "\"is_transpositions\":10,\"root_transpositions\":10,\"recombinations\":50,"
    "\"functions\":\"AAAOOONNNIIIXXXDDDRRRMMM\"}";

// A record of a variant: head 5 makes a chromosome of 16 symbols.
ExecutionRecord VariantRecord() {
  ExecutionRecord record = SmallRecord();
  record.settings->head = 5;
  SetFunctionEntries(*record.settings, "AOX");
  record.firstWinner->chromosome = std::string(16, 'u');
  return record;
}

TEST(RecordJson, WritesTheSettingsAfterTheSeedAndReadsThemBack) {
  ExecutionRecord classic = SolvedRecord(4294967295u);
  classic.settings.emplace();
  const std::string classicLine = ToJsonLine(classic);
  EXPECT_TRUE(
      classicLine.starts_with(std::string("{\"seed\":4294967295,") + kClassicSettings + ",\"successful_runs\":1,"))
      << classicLine;
  const ExecutionRecord classicRead = ParseJsonLine(classicLine);
  ASSERT_TRUE(classicRead.settings);
  EXPECT_TRUE(IsClassic(*classicRead.settings));
  EXPECT_EQ(ToJsonLine(classicRead), classicLine);

  const std::string variantLine = ToJsonLine(VariantRecord());
  EXPECT_NE(variantLine.find("\"head\":5,\"mutations\":200,"), std::string::npos) << variantLine;
  EXPECT_NE(variantLine.find("\"functions\":\"AOX\"},\"successful_runs\""), std::string::npos) << variantLine;
  const ExecutionRecord variantRead = ParseJsonLine(variantLine);
  ASSERT_TRUE(variantRead.settings);
  EXPECT_EQ(*variantRead.settings, *VariantRecord().settings);
  EXPECT_EQ(ToJsonLine(variantRead), variantLine);

  // Without settings the line is what it always was.
  const std::string plain = ToJsonLine(SolvedRecord(4294967295u));
  EXPECT_EQ(plain.find("settings"), std::string::npos);
  EXPECT_FALSE(ParseJsonLine(plain).settings);

  // The settings may stand anywhere in the object; they still bound the chromosome.
  std::string moved = variantLine;
  const auto from = moved.find(",\"settings\":");
  const auto to = moved.find('}', from) + 1;
  const std::string settings = moved.substr(from, to - from);
  moved.erase(from, to - from);
  moved.insert(moved.size() - 1, settings);
  EXPECT_EQ(ToJsonLine(ParseJsonLine(moved)), variantLine);
}

TEST(RecordJson, RejectsSettingsThatAreNotAVariant) {
  const std::string good = ToJsonLine(VariantRecord());
  const auto replaced = [&](const std::string& from, const std::string& to) { return Replaced(good, from, to); };
  const struct {
    std::string line;
    const char* says;
  } cases[] = {
      {replaced("\"settings\":{", "\"settings\":[{"), "field \"settings\" is not an object"},
      {replaced("\"head\":5,", ""), "\"settings\" lacks \"head\""},
      {replaced("\"head\":5,", "\"head\":5,\"head\":5,"), "\"head\" appears twice"},
      {replaced("\"head\":5,", "\"head\":5,\"tail\":11,"), "unknown setting \"tail\""},
      {replaced("\"head\":5,", "\"head\":2,"), "head=2 is out of range; head must be 3..21"},
      {replaced("\"head\":5,", "\"head\":-5,"), "\"head\" is not a non-negative whole number; head must be 3..21"},
      {replaced("\"head\":5,", "\"head\":5.0,"), "\"head\" is not a non-negative whole number"},
      {replaced("\"head\":5,", "\"head\":\"5\","), "\"head\" is not a non-negative whole number"},
      {replaced("\"head\":5,", "\"head\":99999999999999999999,"), "\"head\" is not a non-negative whole number"},
      {replaced("\"functions\":\"AOX\"", "\"functions\":\"AOZ\""), "functions=AOZ holds 'Z'"},
      {replaced("\"functions\":\"AOX\"", "\"functions\":[]"), "\"functions\" is not a string"},
      {replaced("\"recombinations\":50", "\"recombinations\":51"), "recombinations=51 is odd"},
      {replaced("\"population\":100", "\"population\":20"), "recombinations=50 is out of range"},
      // Valid alone, refused together: no insertion site at head 4.
      {replaced("\"head\":5,", "\"head\":4,"), "insertion-sequence transposition"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      ParseJsonLine(c.line);
      ADD_FAILURE() << "accepted";
    } catch (const LabError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Fields the reader does not know are passed over whatever they hold, up to a
// fixed depth: the whole line nests at most 64 objects and arrays deep.
TEST(RecordJson, PassesOverUnknownFieldsNestedUpToTheLimit) {
  const std::string good = ToJsonLine(SmallRecord());
  // The record is one level: an unknown field of it may hold 63 more.
  const std::string line = "{\"later\":" + Nested(63) + "," + good.substr(1);
  EXPECT_EQ(ToJsonLine(ParseJsonLine(line)), good);
  // In a run (record, runs, run): 61 more; in the winner: 62 more.
  const std::string inRun = Replaced(good, "{\"first_success\":1", "{\"later\":" + Nested(61) + ",\"first_success\":1");
  EXPECT_EQ(ToJsonLine(ParseJsonLine(inRun)), good);
  const std::string inWinner = Replaced(good, "{\"run\":1", "{\"later\":[{\"x\":" + Nested(60) + "}],\"run\":1");
  EXPECT_EQ(ToJsonLine(ParseJsonLine(inWinner)), good);
}

TEST(RecordJson, RefusesANestingDeeperThanTheLimitWithoutRecursion) {
  const std::string good = ToJsonLine(SmallRecord());
  const std::string deep = Nested(122'500);  // 245 KB
  const struct {
    std::string line;
    const char* says;
  } cases[] = {
      {"{\"later\":" + Nested(64) + "," + good.substr(1), "nested more than 64 levels deep"},
      {"{\"later\":" + deep + "," + good.substr(1), "nested more than 64 levels deep"},
      {good.substr(0, good.size() - 1) + ",\"later\":" + deep + "}", "nested more than 64 levels deep"},
      {Replaced(good, "{\"first_success\":1", "{\"later\":" + deep + ",\"first_success\":1"),
       "nested more than 64 levels deep"},
      {Replaced(good, "{\"run\":1", "{\"later\":" + deep + ",\"run\":1"), "nested more than 64 levels deep"},
      // Known fields refuse the first level that is not theirs.
      {Replaced(good, "\"seed\":4294967295", "\"seed\":" + deep), "\"seed\" is not an integer"},
      {"{\"settings\":" + deep + "," + good.substr(1), "field \"settings\" is not an object"},
      {Replaced(good, "[120,128,128]", deep), "not a fitness in run 1"},
      {Replaced(good, "\"runs\":[", "\"runs\":[" + deep + ","), "expected an object holding \"best_fitness\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 80));
    try {
      ParseJsonLine(c.line);
      ADD_FAILURE() << "accepted";
    } catch (const LabError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace gep::lab
