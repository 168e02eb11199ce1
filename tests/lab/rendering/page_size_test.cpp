// What a report or a chart costs follows what the records hold, not the
// generations their settings name: records whose runs died out at once, of
// settings that ask for a thousand generations, make a page of their size.
#include <gtest/gtest.h>

#include <string>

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

// One record per variant, each claiming 1000 generations, each run dying out
// at generation 1: about 400 bytes a record.
std::string ForgedRecords() {
  std::string lines;
  for (int i = 0; i < kVariants; ++i) {
    Shape shape;
    shape.runs = 4;
    shape.generations = 1000;
    shape.population = 50 + i;
    ExecutionRecord record;
    record.seed = 1;
    record.settings = shape;
    record.runs = std::vector<RunRecord>(4, RunRecord{std::nullopt, {1, 0}, 0});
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
}

}  // namespace
}  // namespace gep::lab
