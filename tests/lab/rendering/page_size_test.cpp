// What a report or a chart costs follows what the records hold, not the
// generations their settings name: records of settings that ask for a
// thousand generations make a page whose curves are drawn in a bounded number
// of steps, not a point per generation of every variant.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lab/record_lines.hpp"
#include "lab/records/record_json.hpp"
#include "lab/run_lab.hpp"
#include "support/files.hpp"

namespace gep::lab {
namespace {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

constexpr int kVariants = 40;

// One record per variant, each of 1000 generations whose best fitness climbs
// from 1 to 127 in steps, never solved.
std::string ForgedRecords() {
  std::vector<int> best(1000, 1);
  for (std::size_t g = 100; g < best.size(); ++g) best[g] = std::min(127, 97 + static_cast<int>(g) / 30);
  std::string lines;
  for (int i = 0; i < kVariants; ++i) {
    Shape shape;
    shape.runs = 4;
    shape.generations = 1000;
    shape.population = 50 + i;
    ExecutionRecord record;
    record.seed = 1;
    record.settings = shape;
    record.runs = std::vector<RunRecord>(4, RunRecord{std::nullopt, best, 0, {}, {}});
    record.elapsedSeconds = 0.001;
    lines += ToJsonLine(record) + "\n";
  }
  return lines;
}

TEST(PageSize, FollowsTheRecordsNotTheGenerationsTheyName) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  const std::string input = dir.File("forged.jsonl");
  WriteFile(input, ForgedRecords());
  const struct {
    std::vector<std::string> args;
    std::string output;
    std::size_t mostPerVariant;  // bytes
  } cases[] = {
      {{"report", input, "--html", dir.File("r.html")}, dir.File("r.html"), 40000},
      {{"summary", input, "--svg", dir.File("c.svg")}, dir.File("c.svg"), 10000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const LabResult r = RunLabWith(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = ReadFile(c.output);
    EXPECT_NE(page.find("Runs solved by generation"), std::string::npos);
    EXPECT_LT(page.size(), kVariants * c.mostPerVariant) << page.size() / kVariants << " bytes a variant";
  }
  // The per-generation table joins the hundred alike generations at fitness 1
  // and says what its rows stand for.
  const std::string page = ReadFile(dir.File("r.html"));
  EXPECT_NE(page.find("<td>0\u201399</td>"), std::string::npos);
  EXPECT_NE(page.find("Per-generation table (1000 generations in 29 rows, alike ones joined)"), std::string::npos);
}

// Past 250 rows the table shows one row in every few, and the last, and says
// so: ten runs whose best climbs every 30 generations, each three generations
// after the one before, change some figure every third generation.
TEST(PageSize, ALongTableOfGenerationsShowsOneRowInEveryFewAndTheLast) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  Shape shape;
  shape.runs = 10;
  shape.generations = 1000;
  ExecutionRecord record;
  record.seed = 1;
  record.settings = shape;
  for (int run = 0; run < shape.runs; ++run) {
    std::vector<int> best(1000, 1);
    for (std::size_t g = 100; g < best.size(); ++g) best[g] = std::min(127, 97 + (static_cast<int>(g) + 3 * run) / 30);
    record.runs.push_back(RunRecord{std::nullopt, best, 0, {}, {}});
  }
  record.elapsedSeconds = 0.001;
  const std::string input = dir.File("long.jsonl");
  WriteFile(input, ToJsonLine(record) + "\n");
  const LabResult r = RunLabWith({"report", input, "--html", dir.File("r.html")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = ReadFile(dir.File("r.html"));
  const std::size_t from = page.find("Per-generation table (");
  ASSERT_NE(from, std::string::npos);
  const std::string caption = page.substr(from, page.find(')', from) - from);
  EXPECT_NE(caption.find("1000 generations in "), std::string::npos) << caption;
  EXPECT_NE(caption.find("one row in every 2 shown, and the last; summary --csv holds every generation"),
            std::string::npos)
      << caption;
  const std::string table = page.substr(from, page.find("</table>", from) - from);
  std::size_t rows = 0;
  for (std::size_t at = table.find("<tr>"); at != std::string::npos; at = table.find("<tr>", at + 1)) ++rows;
  EXPECT_LE(rows, 252u);                                 // the header, at most 250 rows and the last
  EXPECT_NE(table.find("999</td>"), std::string::npos);  // the last row ends at the last generation
}

}  // namespace
}  // namespace gep::lab
