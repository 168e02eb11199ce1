// Inputs without end, through a FIFO as /dev/zero or a stuck writer would give
// them: every command that reads records stops at the first NUL byte, or at
// the line cap, having read no more than that, and refuses with status 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "lab/record_lines.hpp"
#include "lab/records/record_file.hpp"
#include "lab/records/record_json.hpp"
#include "lab/run_lab.hpp"
#include "support/files.hpp"

namespace gep::lab {
namespace {

// Writes `fill` into the FIFO until its reader closes it, or up to `limit`
// bytes should the reader never stop; returns what was written.
std::uint64_t Feed(const std::string& fifo, char fill, std::uint64_t limit) {
  // The reader's close must fail the write, not end the test process.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  const int fd = ::open(fifo.c_str(), O_WRONLY);
  if (fd < 0) return 0;
  const std::string chunk(1 << 16, fill);
  std::uint64_t written = 0;
  while (written < limit) {
    const ssize_t n = ::write(fd, chunk.data(), chunk.size());
    if (n <= 0) break;
    written += static_cast<std::uint64_t>(n);
  }
  ::close(fd);
  return written;
}

TEST(EndlessInput, IsRefusedByEveryReaderAfterReadingNoMoreThanTheCap) {
  test_support::TempDir dir;
  ASSERT_TRUE(dir.Valid());
  const std::string fifo = dir.File("endless");
  const std::string records = dir.File("records.jsonl");
  test_support::WriteFile(records, ToJsonLine(SolvedRecord(1)) + "\n");
  constexpr std::uint64_t kLimit = std::uint64_t{64} << 20;  // four times the cap
  const struct {
    char fill;
    std::string error;
    std::uint64_t most;  // what the reader may take before it stops, with the pipe's buffer
  } inputs[] = {
      {'\0', fifo + ":1: the line holds a NUL byte (at byte 1)", 1 << 20},
      {'x', fifo + ":1: the line is longer than 16777216 bytes", kMaxRecordLineBytes + (1 << 20)},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"summary", fifo},
      {"report", fifo, "--html", dir.File("r.html")},
      {"compare", records, fifo},
  };
  for (const auto& input : inputs) {
    for (const auto& command : commands) {
      SCOPED_TRACE(command.front() + (input.fill == 'x' ? " of one endless line" : " of zeros"));
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
      std::uint64_t written = 0;
      std::thread writer([&] { written = Feed(fifo, input.fill, kLimit); });
      const LabResult r = RunLabWith(command);
      // Should the command never have opened the FIFO, the writer still waits for a reader.
      ::close(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
      writer.join();
      ::unlink(fifo.c_str());
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find(input.error), std::string::npos) << r.err;
      EXPECT_LT(written, input.most) << "the reader read on";
    }
  }
}

}  // namespace
}  // namespace gep::lab
