/*
 * Tests ToJsonLine and ParseJsonLine on execution records. The checks cover the exact field order
 * of a written line, a write-read-write round trip, and reading lines that lack the optional
 * version and CPU time. They also check that lines which are not valid records are rejected with a
 * one-line LabError. SmallRecord is the shared fixture: its three runs hold one without success,
 * one that succeeds and one with no fitness at all.
 */
#include "lab/record_json.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lab/lab_error.hpp"

namespace gep::lab {
namespace {

ExecutionRecord SmallRecord() {
  ExecutionRecord record;
  // The largest 32-bit unsigned seed, so the 4294967296 case below is just out of range.
  record.seed = 4294967295u;
  record.runs = {
      {std::nullopt, {1, 100, 112}, 2},
      {1, {120, 128, 128}, 0},
      {std::nullopt, {}, 0},
  };
  // Only run 1 reaches 128, at generation 1, which is why successfulRuns is 1 and the first winner
  // is run 1 at generation 1.
  record.successfulRuns = 1;
  // The chromosome is 46 symbols long, the length the parser demands in
  // RejectsLinesThatAreNotRecords.
  record.firstWinner = Winner{1, 1, std::string(46, 'u'), "u"};
  record.version = "1.1 (0123456789ab)";
  record.elapsedSeconds = 0.25;
  record.cpuSeconds = 0.125;
  return record;
}

TEST(RecordJson, WritesTheFieldsInTheirOrderWithTheBuildAndTimesLast) {
  // success_rate is written from successful runs over runs, 1 of 3 giving 0.3333333333333333, and
  // version and the two times follow the run data.
  EXPECT_EQ(ToJsonLine(SmallRecord()),
            "{\"seed\":4294967295,\"successful_runs\":1,\"success_rate\":0.3333333333333333,\"runs\":["
            "{\"first_success\":null,\"best_fitness\":[1,100,112],\"restarts\":2},"
            "{\"first_success\":1,\"best_fitness\":[120,128,128],\"restarts\":0},"
            "{\"first_success\":null,\"best_fitness\":[],\"restarts\":0}],"
            "\"first_winner\":{\"run\":1,\"generation\":1,\"chromosome\":\"" +
                std::string(46, 'u') +
                "\",\"expression\":\"u\"},\"version\":\"1.1 (0123456789ab)\",\"elapsed_seconds\":0.25,"
                "\"cpu_seconds\":0.125}");
}

TEST(RecordJson, ReadsBackWhatItWrites) {
  ExecutionRecord record = SmallRecord();
  const std::string line = ToJsonLine(record);
  // Writing the parsed record must give back the same bytes, so any field the parser drops or
  // alters shows up here.
  EXPECT_EQ(ToJsonLine(ParseJsonLine(line)), line);
  // The second round trip covers a record without a first winner, no successful run and a run of a
  // single generation.
  record.firstWinner.reset();
  record.runs[1] = {std::nullopt, {120}, 0};
  record.successfulRuns = 0;
  EXPECT_EQ(ToJsonLine(ParseJsonLine(ToJsonLine(record))), ToJsonLine(record));
}

TEST(RecordJson, ReadsLinesWrittenBeforeTheBuildAndCpuTimeWereRecorded) {
  ExecutionRecord record = SmallRecord();
  record.version.reset();
  record.cpuSeconds.reset();
  // With version and CPU time absent, the writer leaves out both fields, so the line ends at
  // elapsed_seconds.
  const std::string old = ToJsonLine(record);
  EXPECT_EQ(old.find("version"), std::string::npos);
  EXPECT_TRUE(old.ends_with(",\"elapsed_seconds\":0.25}")) << old;
  const ExecutionRecord read = ParseJsonLine(old);
  EXPECT_FALSE(read.version);
  EXPECT_FALSE(read.cpuSeconds);
  // Parsing leaves both fields absent, and writing the result gives back the old line unchanged.
  EXPECT_EQ(ToJsonLine(read), old);
}

TEST(RecordJson, RejectsLinesThatAreNotRecords) {
  const std::string good = ToJsonLine(SmallRecord());
  // Each case edits one spot of a valid line, so the expected message names exactly that fault.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string line = good;
    const auto at = line.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return line.replace(at, from.size(), to);
  };
  // The first_success case claims generation 2 while run 1 already scores 128 at generation 1. The
  // value 129 is above any fitness. A successful_runs of 2 disagrees with the single run that
  // succeeds.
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
      {replaced("\"first_success\":1", "\"first_success\":2"), "does not match \"best_fitness\" in run 1"},
      {replaced("[120,128,128]", "[120,129,128]"), "not a fitness in run 1"},
      {replaced("\"successful_runs\":1", "\"successful_runs\":2"), "\"successful_runs\" is 2 but 1 runs"},
      {replaced("\"restarts\":2", "\"restarts\":-2"), "\"restarts\" is out of range"},
      {replaced(std::string(46, 'u'), "uu"), "46 symbols"},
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
      // The message must name the fault and stay on a single line.
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace gep::lab
