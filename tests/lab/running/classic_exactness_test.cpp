// The classic settings, given or not, reproduce the pinned records of the
// same seeds (tests/data), field for field; only the build, the times and the
// settings field may differ.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "lab/records/record_json.hpp"
#include "lab/run_lab.hpp"
#include "lab/settings/baseline.hpp"
#include "support/files.hpp"

namespace gep::lab {
namespace {

using test_support::ReadFile;
using test_support::TempDir;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// The record without what may differ between builds and runs.
std::string Comparable(const std::string& line) {
  ExecutionRecord record = ParseJsonLine(line);
  record.settings.reset();
  record.version.reset();
  record.cpuSeconds.reset();
  record.elapsedSeconds = 0.0;
  return ToJsonLine(record);
}

TEST(ClassicExactness, SweepRecordsEqualThePinnedRecords) {
  // The sources are compiled by absolute path, so the data folder is found from here.
  const auto data = std::filesystem::path(GEP_SOURCE_DIR).parent_path() / "tests" / "data";
  const std::string golden = ReadFile(data / "classic_sweep_seeds_3-4.jsonl");
  const std::vector<std::string> expected = Lines(golden);
  ASSERT_EQ(expected.size(), 2u);
  const std::vector<std::vector<std::string>> ways = {
      {},
      {"--set", "runs=100", "--set", "generations=100", "--set", "population=100", "--set", "head=15", "--set",
       "mutations=200", "--set", "is_transpositions=10", "--set", "root_transpositions=10", "--set",
       "recombinations=50", "--set", "functions=AAAOOONNNIIIXXXDDDRRRMMM"},
      {"--vary", "head=15"},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(testing::Message() << way.size() << " setting arguments");
    TempDir dir;
    const std::string output = dir.File("sweep.jsonl");
    std::vector<std::string> args = {"sweep", "--seeds", "3-4", "--jobs", "2", "--output", output};
    args.insert(args.end(), way.begin(), way.end());
    const LabResult result = RunLabWith(args);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> actual = Lines(ReadFile(output));
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
      EXPECT_EQ(Comparable(actual[i]), Comparable(expected[i])) << "record " << i;
      const ExecutionRecord record = ParseJsonLine(actual[i]);
      ASSERT_TRUE(record.settings.has_value());
      EXPECT_TRUE(IsClassic(*record.settings));
    }
  }
}

}  // namespace
}  // namespace gep::lab
