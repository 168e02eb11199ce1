#include "lab/records/record_file.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "lab/common/lab_error.hpp"
#include "lab/record_lines.hpp"
#include "lab/records/chromosome_fitness.hpp"
#include "lab/records/record_json.hpp"
#include "lab/records/shard_header.hpp"

namespace gep::lab {
namespace {

const std::string kRecord = ToJsonLine(SolvedRecord(1, false));

// What the reader makes of `text`: one entry per line handed over, or the
// error; and how many bytes of the input it left unread.
struct Reading {
  std::vector<RecordLine> lines;
  std::string error;
  std::size_t unread = 0;
};

Reading Read(const std::string& text) {
  std::istringstream in(text);
  RecordSource source{&in, "r.jsonl"};
  Reading reading;
  try {
    for (RecordLine line; NextRecordLine(source, line);) reading.lines.push_back(line);
  } catch (const LabError& e) {
    reading.error = e.text;
  }
  reading.unread = static_cast<std::size_t>(in.rdbuf()->in_avail());
  return reading;
}

TEST(RecordFile, HandsOverRecordsAndHeadersWithTheirPlaces) {
  const std::string header = ShardHeaderLine({{1, 4}, {Shape{}}, {1, 2}});
  const std::string text = "\n" + header + "\n \t\r\n" + kRecord + "\r\n" + kRecord;
  const Reading r = Read(text);
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[0].kind, LineKind::kShardHeader);
  EXPECT_EQ(r.lines[0].number, 2u);
  EXPECT_EQ(r.lines[0].offset, 1u);
  EXPECT_EQ(r.lines[1].kind, LineKind::kRecord);
  EXPECT_EQ(r.lines[1].number, 4u);
  EXPECT_EQ(r.lines[1].offset, 1 + header.size() + 1 + 4);
  EXPECT_EQ(r.lines[1].text, kRecord + "\r");
  EXPECT_TRUE(r.lines[1].ended);
  // The last line needs no line end to count when it is a record.
  EXPECT_EQ(r.lines[2].kind, LineKind::kRecord);
  EXPECT_FALSE(r.lines[2].ended);
  EXPECT_EQ(r.lines[2].number, 5u);
  EXPECT_EQ(r.lines[2].offset, text.size() - kRecord.size());
  EXPECT_EQ(r.lines[2].record.seed, 1u);
}

TEST(RecordFile, RefusesALineThatIsNoRecordWithItsPlaceUnlessItIsTheLastWithoutALineEnd) {
  const std::string broken = kRecord.substr(0, 200);
  const Reading middle = Read(kRecord + "\n" + broken + "\n" + kRecord + "\n");
  EXPECT_EQ(middle.lines.size(), 1u);
  EXPECT_TRUE(middle.error.starts_with("r.jsonl:2: not valid JSON")) << middle.error;

  const Reading last = Read(kRecord + "\n\n" + broken);
  ASSERT_EQ(last.error, "");
  ASSERT_EQ(last.lines.size(), 2u);
  EXPECT_EQ(last.lines[1].kind, LineKind::kCutOff);
  EXPECT_TRUE(last.lines[1].problem.starts_with("r.jsonl:3: not valid JSON")) << last.lines[1].problem;
  // A record that parses but that no execution writes is refused alike.
  const std::string forged = Replaced(kRecord, "\"successful_runs\":0", "\"successful_runs\":3");
  const Reading checked = Read(forged + "\n");
  EXPECT_EQ(checked.error, "r.jsonl:1: \"successful_runs\" is 3 but 0 runs succeeded");
}

// A NUL byte stops the read where it stands, however much follows: a file of
// zeros costs neither time nor memory.
TEST(RecordFile, RefusesTheFirstNulByteAtOnce) {
  const struct {
    const char* name;
    std::string text;
    std::string error;
    std::size_t unread;
  } cases[] = {
      {"zeros", std::string(1 << 20, '\0'), "r.jsonl:1: the line holds a NUL byte (at byte 1); a records file is text",
       (1u << 20) - 1},
      {"a NUL inside a record", kRecord + "\n" + kRecord.substr(0, 9) + '\0' + kRecord.substr(9) + "\n",
       "r.jsonl:2: the line holds a NUL byte (at byte 10)", kRecord.size() - 9 + 1},
      {"a NUL after the last line end", kRecord + "\n\n" + std::string(3, '\0'), "r.jsonl:3: the line holds a NUL byte",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading r = Read(c.text);
    EXPECT_TRUE(r.error.starts_with(c.error)) << r.error;
    EXPECT_EQ(r.unread, c.unread);
  }
}

TEST(RecordFile, CapsTheLineLengthWellAboveTheLongestRecord) {
  // The longest record a sweep writes: 1000 runs of 1000 generations, each run
  // keeping two individuals of the longest expression, 10 genes of head 21
  // whose heads are all functions of three arguments.
  Shape shape = SmallShape(1000, 1000);
  shape.head = 21;
  shape.genes = 10;
  std::string gene = std::string(21, 'I') + "cua13";
  gene.resize(static_cast<std::size_t>(GeneLength(21)), 'u');
  std::string chromosome;
  for (int g = 0; g < shape.genes; ++g) chromosome += gene;
  const RunIndividual individual = IndividualOf(999, chromosome, shape);
  ASSERT_GT(individual.expression.size(), 1900u);
  const int fitness = ChromosomeFitness(chromosome, shape);
  ASSERT_LT(fitness, kMaxFitness);
  ExecutionRecord longest;
  longest.settings = shape;
  longest.runs = UnsolvedRuns(fitness, shape);
  for (RunRecord& run : longest.runs) run.lastBest = individual;
  // For the size alone: fitness of three digits, and a winner as long beside
  // each last best (it would score 128).
  ExecutionRecord withWinners = longest;
  withWinners.runs = UnsolvedRuns(127, shape);
  for (RunRecord& run : withWinners.runs) run.winner = run.lastBest = individual;
  const std::string widest = ToJsonLine(withWinners);
  ASSERT_GT(widest.size(), 9'000'000u);
  EXPECT_LT(widest.size() * 3 / 2, kMaxRecordLineBytes);

  const std::string line = ToJsonLine(longest);
  const Reading taken = Read(line + "\n");
  ASSERT_EQ(taken.error, "");
  ASSERT_EQ(taken.lines.size(), 1u);
  EXPECT_EQ(taken.lines[0].record.runs.size(), 1000u);

  const std::string endless(kMaxRecordLineBytes + 1000, 'x');
  const Reading refused = Read(kRecord + "\n" + endless + "\n" + kRecord + "\n");
  EXPECT_EQ(refused.error, "r.jsonl:2: the line is longer than 16777216 bytes, the most a record may take");
  EXPECT_EQ(refused.unread, 1000 + 1 + kRecord.size() + 1 - 1) << "reading stops at the cap";
  const Reading atCap = Read(std::string(kMaxRecordLineBytes, ' ') + "\n" + kRecord);
  EXPECT_EQ(atCap.error, "") << "a line of exactly the cap is read";
  EXPECT_EQ(atCap.lines.size(), 1u);
}

}  // namespace
}  // namespace gep::lab
