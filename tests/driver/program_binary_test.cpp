#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/experiment_fixture.hpp"

namespace gep {
namespace {

using test_support::ReadFile;
using test_support::SplitLines;
using test_support::TempDir;

// The built program as a user runs it: the file name and an answer piped in.
TEST(ProgramBinary, RunsTheWholeExperimentFromPipedInput) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  const std::string console = dir.File("console.txt");
  const std::string command =
      "cd '" + dir.Path().string() + "' && printf 'name\\ny\\n' | '" GEP_BINARY "' > console.txt 2> errors.txt";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << raw;
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_EQ(ReadFile(dir.File("errors.txt")), "");

  const std::string file = ReadFile(dir.File("name"));
  EXPECT_EQ(file.substr(0, test_support::kHeader.size()), test_support::kHeader);
  const std::vector<std::string> fileLines = SplitLines(file);
  ASSERT_FALSE(fileLines.empty());
  const std::string& last = fileLines.back();
  ASSERT_EQ(last.rfind("Success rate: ", 0), 0u) << last;
  const std::string rate = last.substr(14);
  std::size_t used = 0;
  const double value = std::stod(rate, &used);
  EXPECT_EQ(used, rate.size()) << rate;
  EXPECT_GE(value, 0.0);
  EXPECT_LE(value, 1.0);
  EXPECT_EQ(file.back(), '\n');

  const std::string out = ReadFile(console);
  ASSERT_EQ(out.rfind("Enter file name: Run N: 0\n", 0), 0u) << out.substr(0, 40);
  // A run line may follow the solution prompt on its line: the answer is
  // read, not echoed, and a solution in a run's last generation is followed
  // by the next run's line.
  std::vector<int> runs;
  for (const std::string& line : SplitLines(out.substr(17))) {
    const std::size_t at = line.find("Run N: ");
    if (at == 0 || (at != std::string::npos && line.rfind("Y or N? - ", 0) == 0))
      runs.push_back(std::stoi(line.substr(at + 7)));
  }
  ASSERT_EQ(runs.size(), static_cast<std::size_t>(kRuns));
  for (int r = 0; r < kRuns; ++r) EXPECT_EQ(runs[r], r);
}

}  // namespace
}  // namespace gep
