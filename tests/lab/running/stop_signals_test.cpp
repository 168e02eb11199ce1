#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
      const char* argv[] = {GEP_LAB_BINARY, "sweep",        "--seeds", "1-12", "--jobs", "1",
                            "--output",     output.c_str(), nullptr};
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

// Starts the real program with `args`, its error stream into `errors`.
pid_t StartLab(const std::vector<std::string>& args, const std::string& errors) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd >= 0) ::dup2(fd, STDERR_FILENO);
  std::vector<const char*> argv = {GEP_LAB_BINARY};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  ::execv(argv[0], const_cast<char* const*>(argv.data()));
  ::_exit(127);
}

// The status of `pid` once it ends, or nothing when it has not ended by the
// deadline (it is killed then, so that the test never hangs).
std::optional<int> WaitAtMost(pid_t pid, std::chrono::seconds most) {
  const auto deadline = std::chrono::steady_clock::now() + most;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return std::nullopt;
}

// Waits until `pid` catches `signal`, as /proc shows it: a signal sent
// before the program has set its handler would end it the default way, which
// says nothing of the handler. A loaded machine or a sanitizer can take a
// while to get there.
bool WaitUntilCaught(pid_t pid, int signal) {
  const std::string status = "/proc/" + std::to_string(pid) + "/status";
  for (int i = 0; i < 3000; ++i) {
    const std::string text = ReadFile(status);
    const std::size_t at = text.find("SigCgt:");
    if (at != std::string::npos && (std::stoull(text.substr(at + 7), nullptr, 16) >> (signal - 1) & 1) != 0)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string Values(int from, int to) {
  std::string list;
  for (int v = from; v <= to; ++v) (list += list.empty() ? "" : ",") += std::to_string(v);
  return list;
}

// `timeout -s INT` signals the program and then its whole process group, so
// the one request arrives twice within moments: it must stop the sweep as one does,
// keeping what was done, not kill it. Setting up a million variants is no
// exception: a signal ends it at any point.
TEST(StopSignals, ARequestDeliveredTwiceAtOnceStopsAsOneDoes) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      // Executions of a few seconds, so that the second signal comes while one is under way.
      {"while executing",
       {"sweep", "--seeds", "1-400", "--jobs", "1", "--set", "runs=200", "--set", "generations=500"},
       "stopped by SIGINT after "},
      {"while setting up a million variants",
       {"sweep", "--seeds", "1", "--jobs", "1", "--vary", "mutations=" + Values(0, 999), "--vary",
        "generations=" + Values(1, 1000)},
       "stopped by SIGINT while the sweep was being set up, before any execution; nothing was written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string output = dir.File("s.jsonl");
    const std::string errors = dir.File("err.txt");
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--output", output});
    const pid_t pid = StartLab(args, errors);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntilCaught(pid, SIGINT));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // Apart by a moment, so that the first is handled before the second comes.
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    const std::optional<int> status = WaitAtMost(pid, std::chrono::seconds(60));
    ASSERT_TRUE(status) << "still running a minute after the signal";
    ASSERT_TRUE(WIFEXITED(*status)) << "killed by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGINT) << ReadFile(errors);
    EXPECT_NE(ReadFile(errors).find(c.says), std::string::npos) << ReadFile(errors);
    // Whatever was written ends on a whole record, and the lock is gone.
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
      EXPECT_NE(entry.path().string(), output + ".lock");
      const std::string kept = ReadFile(entry.path());
      if (entry.path().string().starts_with(output + ".partial-") && !kept.empty()) {
        EXPECT_TRUE(kept.ends_with("\n"));
      }
    }
  }
}

// A FIFO that nobody reads takes no bytes, and must not swallow the stop.
TEST(StopSignals, TheFirstTermEndsASweepIntoAFifoThatNobodyReads) {
  for (const bool opened : {false, true}) {
    SCOPED_TRACE(opened ? "opened but not read" : "never opened");
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string fifo = dir.File("f.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = opened ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    const std::string errors = dir.File("err.txt");
    // Small records, so that many are done before the pipe is full.
    const pid_t pid = StartLab(
        {"sweep", "--seeds", "1-5000", "--set", "runs=2", "--set", "generations=5", "--jobs", "1", "--output", fifo},
        errors);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntilCaught(pid, SIGTERM));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const std::optional<int> status = WaitAtMost(pid, std::chrono::seconds(30));
    if (reader >= 0) ::close(reader);
    ASSERT_TRUE(status) << "the first SIGTERM was swallowed";
    ASSERT_TRUE(WIFEXITED(*status)) << "killed by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGTERM);
    const std::string said = ReadFile(errors);
    EXPECT_NE(said.find(opened ? "gep-lab: stopped by SIGTERM after "
                               : "gep-lab: stopped by SIGTERM while nobody read " + fifo +
                                     ", before any execution; nothing was written\n"),
              std::string::npos)
        << said;
  }
}

}  // namespace
}  // namespace gep::lab
