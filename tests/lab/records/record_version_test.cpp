// Records of version 1, written before the runs carried their individuals,
// are read and summarised as they always were.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "lab/records/record_json.hpp"
#include "lab/run_lab.hpp"
#include "support/files.hpp"

namespace gep::lab {
namespace {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

TEST(RecordVersion, ALineOfVersion1IsSummarisedAsTheSameRecordOfVersion2) {
  const auto data = std::filesystem::path(GEP_SOURCE_DIR).parent_path() / "tests" / "data";
  std::istringstream golden(ReadFile(data / "classic_sweep_seeds_3-4.jsonl"));
  std::string current, old;
  for (std::string line; std::getline(golden, line);) {
    ExecutionRecord record = ParseJsonLine(line);
    ASSERT_EQ(record.recordVersion, 2);
    current += line + "\n";
    record.recordVersion = 1;
    const std::string written = ToJsonLine(record);
    EXPECT_EQ(written.find("\"record\""), std::string::npos);
    EXPECT_EQ(written.find("last_best"), std::string::npos);
    old += written + "\n";
  }
  TempDir dir;
  const std::string currentFile = dir.File("current.jsonl"), oldFile = dir.File("old.jsonl");
  WriteFile(currentFile, current);
  WriteFile(oldFile, old);
  const LabResult fromCurrent = RunLabWith({"summary", currentFile});
  const LabResult fromOld = RunLabWith({"summary", oldFile});
  ASSERT_EQ(fromCurrent.status, 0) << fromCurrent.err;
  ASSERT_EQ(fromOld.status, 0) << fromOld.err;
  EXPECT_NE(fromOld.out.find("Executions: 2"), std::string::npos) << fromOld.out;
  // Only the lines of version 2 differ: what its runs' last bests compute, in their simplest forms.
  std::string withoutForms = fromCurrent.out;
  for (const std::string start : {"The solution in its simplest form: ", "Last bests of the runs: "}) {
    const auto at = withoutForms.find("\n" + start);
    ASSERT_NE(at, std::string::npos) << fromCurrent.out;
    withoutForms.erase(at + 1, withoutForms.find('\n', at + 1) - at);
  }
  EXPECT_EQ(fromOld.out, withoutForms);
  EXPECT_EQ(fromOld.err, fromCurrent.err);
  // Both hold the same executions; only the versions tell them apart.
  const LabResult compared = RunLabWith({"compare", oldFile, currentFile});
  EXPECT_EQ(compared.status, 1);
  EXPECT_EQ(compared.out, "seed 3 of variant classic is a record of version 1 in " + oldFile + " but of version 2 in " +
                              currentFile + "\n");
}

}  // namespace
}  // namespace gep::lab
