#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/files.hpp"

namespace gep::lab {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::TempDir;

// The real program, started as nohup starts it (SIGHUP ignored) or not.
TEST(StopSignals, AHangupIgnoredAtTheStartStaysIgnored) {
  for (const bool ignored : {true, false}) {
    SCOPED_TRACE(ignored);
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string output = dir.File("s.jsonl");
    const std::string errors = dir.File("err.txt");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (ignored) ::signal(SIGHUP, SIG_IGN);
      const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) ::dup2(fd, STDERR_FILENO);
      const char* argv[] = {GEP_LAB_BINARY, "sweep", "--seeds", "1-12", "--jobs", "1", "--output", output.c_str(), nullptr};
      ::execv(argv[0], const_cast<char* const*>(argv));
      ::_exit(127);
    }
    const fs::path partial = output + ".partial-" + std::to_string(pid);
    for (int i = 0; i < 6000 && (!fs::exists(partial) || ReadFile(partial).empty()); ++i) ::usleep(20000);
    const std::string before = ReadFile(partial);
    ASSERT_LT(std::count(before.begin(), before.end(), '\n'), 12) << "ended before the hangup";
    ASSERT_EQ(::kill(pid, SIGHUP), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (ignored) {
      EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(errors);
      const std::string whole = ReadFile(output);
      EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 12);
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 129) << ReadFile(errors);
      EXPECT_NE(ReadFile(errors).find("stopped by SIGHUP"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace gep::lab
