// gep and gep-lab replay, each with the processor-specific kernels and with
// GEP_PORTABLE=1, must give the same bytes.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "support/files.hpp"

namespace gep {
namespace {

#ifdef GEP_LAB_BINARY
using test_support::ReadFile;
using test_support::TempDir;

struct Execution {
  int status = -1;
  std::string console, errors, results;

  friend bool operator==(const Execution&, const Execution&) = default;
};

// Runs `program` in a fresh directory with the two answers piped in; `portable`
// sets GEP_PORTABLE=1, otherwise it is removed from the environment.
Execution RunInFreshDir(const std::string& program, bool portable) {
  TempDir dir;
  Execution e;
  if (!dir.Valid()) return e;
  const std::string environment = portable ? "env GEP_PORTABLE=1 " : "env -u GEP_PORTABLE ";
  const std::string command = "cd '" + dir.Path().string() + "' && printf 'results.txt\\ny\\n' | " + environment +
                              program + " > console.txt 2> errors.txt";
  const int raw = std::system(command.c_str());
  e.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  e.console = ReadFile(dir.File("console.txt"));
  e.errors = ReadFile(dir.File("errors.txt"));
  e.results = ReadFile(dir.File("results.txt"));
  return e;
}

// gep seeds from the clock when it starts, a second between the readings
// taken before and after it; the replay of the right one gives its bytes.
TEST(PortablePaths, GepAndReplayGiveTheSameBytesOnBothPaths) {
  for (const bool portable : {false, true}) {
    const std::time_t before = std::time(nullptr);
    const Execution gep = RunInFreshDir("'" GEP_BINARY "'", portable);
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(gep.status, 0);
    ASSERT_EQ(gep.errors, "");
    ASSERT_NE(gep.results.find("Success rate: "), std::string::npos);
    const auto replay = [](std::time_t second, bool replayPortable) {
      return RunInFreshDir("'" GEP_LAB_BINARY "' replay --seed " + std::to_string(second), replayPortable);
    };
    std::time_t second = before;
    while (second <= after && !(replay(second, portable) == gep)) ++second;
    ASSERT_LE(second, after) << "no second from " << before << " to " << after << " replays gep, portable " << portable;
    EXPECT_TRUE(replay(second, !portable) == gep) << "gep portable " << portable << ", second " << second;
  }
}
#endif

}  // namespace
}  // namespace gep
