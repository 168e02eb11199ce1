// Every way an output option can name its target, through the command line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lab/commands/cli.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/common/output_target.hpp"
#include "lab/record_lines.hpp"
#include "lab/records/record_json.hpp"
#include "lab/run_lab.hpp"
#include "support/files.hpp"

namespace gep::lab {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// What stands at each name in the directory, so that any change shows.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  // Keys are paths relative to the directory, and the walk covers subdirectories. This lets
  // expected and actual snapshots be compared entry by entry.
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    std::string what;
    if (S_ISLNK(info.st_mode)) what = "link to " + fs::read_symlink(entry.path()).string();
    else if (S_ISREG(info.st_mode)) what = "file holding " + ReadFile(entry.path());
    else if (S_ISDIR(info.st_mode)) what = "directory";
    else if (S_ISFIFO(info.st_mode)) what = "FIFO";
    else if (S_ISCHR(info.st_mode))
      what = "character device " + std::to_string(major(info.st_rdev)) + "," + std::to_string(minor(info.st_rdev));
    else what = "other";
    entries[entry.path().lexically_relative(dir).string()] = what;
  }
  return entries;
}

// Collects what a writer puts into a FIFO; never leaves the test hanging
// when nothing opens it.
class FifoReader {
 public:
  // The reader thread blocks in open until a writer opens the FIFO, then reads until the writer
  // closes it.
  explicit FifoReader(fs::path path) : path_(std::move(path)) {
    thread_ = std::thread([this] {
      const int fd = ::open(path_.c_str(), O_RDONLY);
      if (fd < 0) return;
      char buffer[4096];
      for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes_.append(buffer, static_cast<std::size_t>(n));
      ::close(fd);
    });
  }
  // Finish is called after the command has run. It returns everything the reader collected.
  std::string Finish() {
    // Releases a reader still waiting for a writer that never came.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    // If the reader is still waiting in open, this opening releases it, and the immediate close
    // gives it end of file. If no reader is waiting, the non-blocking open fails and nothing
    // happens.
    if (fd >= 0) ::close(fd);
    thread_.join();
    return bytes_;
  }

 private:
  fs::path path_;
  std::string bytes_;
  std::thread thread_;
};

TEST(OutputTarget, EveryKindOfPath) {
  // A single solved record makes a summary with one execution.
  const std::string input = ToJsonLine(SolvedRecord(5)) + "\n";

  // What a plain new file receives: the bytes every other target must get.
  TempDir referenceDir;
  ASSERT_TRUE(referenceDir.Valid());
  WriteFile(referenceDir.File("in.jsonl"), input);
  // Writing to plain new files gives the reference bytes that every successful case below must
  // reproduce.
  const LabResult reference = RunLabWith({"summary", referenceDir.File("in.jsonl"), "--csv", referenceDir.File("t.csv"),
                                          "--svg", referenceDir.File("t.svg")});
  ASSERT_EQ(reference.status, 0) << reference.err;
  const std::string csv = ReadFile(referenceDir.File("t.csv"));
  const std::string svg = ReadFile(referenceDir.File("t.svg"));
  ASSERT_TRUE(csv.starts_with("generation,")) << csv;
  ASSERT_NE(svg.find("</svg>"), std::string::npos);

  using Setup = std::function<void(const fs::path&)>;
  // These helpers build setups that create a file, make a link, or combine two setups.
  const auto file = [](const char* name, const char* text) {
    return [=](const fs::path& dir) { WriteFile(dir / name, text); };
  };
  const auto link = [](const char* name, const char* to) {
    return [=](const fs::path& dir) { fs::create_symlink(to, dir / name); };
  };
  const auto both = [](Setup a, Setup b) {
    return [=](const fs::path& dir) {
      a(dir);
      b(dir);
    };
  };
  const Setup nothing = [](const fs::path&) {};
  const struct {
    const char* name;
    Setup setup;
    std::vector<std::string> args;  // "@" stands for the directory
    int status;
    std::map<std::string, std::string> changed;  // what differs afterwards, by name
    std::string says;                            // in the error, or in the FIFO or on standard output
  } cases[] = {
      {"regular file", file("t.csv", "old"), {"--csv", "@/t.csv"}, 0, {{"t.csv", "file holding " + csv}}, ""},
      {"new file", nothing, {"--csv", "@/t.csv"}, 0, {{"t.csv", "file holding " + csv}}, ""},
      {"symlink",
       both(file("real.csv", "old"), link("t.csv", "real.csv")),
       {"--csv", "@/t.csv"},
       0,
       {{"real.csv", "file holding " + csv}},
       ""},
      {"symlink to a file not there yet",
       both([](const fs::path& d) { fs::create_directory(d / "sub"); }, link("t.csv", "sub/real.csv")),
       {"--csv", "@/t.csv"},
       0,
       {{"sub/real.csv", "file holding " + csv}},
       ""},
      {"FIFO",
       [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0); },
       {"--csv", "@/pipe"},
       0,
       {},
       csv},
      {"character device",
       [](const fs::path& d) {
         // mknod needs privileges. If it fails, errno is printed with the failure.
         ASSERT_EQ(::mknod((d / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0) << std::strerror(errno);
       },
       {"--csv", "@/null"},
       0,
       {},
       ""},
      {"standard output", nothing, {"--svg", "-"}, 0, {}, svg},
      {"directory",
       [](const fs::path& d) { fs::create_directory(d / "folder"); },
       {"--csv", "@/folder"},
       2,
       {},
       "it is a directory"},
      {"socket",
       [](const fs::path& d) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strncpy(address.sun_path, (d / "socket").c_str(), sizeof address.sun_path - 1);
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         // Binding creates the socket's name on disk. That name remains after the descriptor is
         // closed.
         ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
       },
       {"--csv", "@/socket"},
       2,
       {},
       "it is a socket"},
      {"same as the input", nothing, {"--csv", "@/in.jsonl"}, 2, {}, "same file as the input"},
      {"the input by another name", link("alias", "in.jsonl"), {"--csv", "@/./alias"}, 2, {}, "same file as the input"},
      {"CSV and SVG on one file",
       file("same.out", "old"),
       {"--csv", "@/same.out", "--svg", "@/./same.out"},
       2,
       {},
       "are the same file"},
      {"CSV and SVG on one new file",
       nothing,
       {"--csv", "@/new.out", "--svg", "@/sub/../new.out"},
       2,
       {},
       "are the same file"},
      {"both on standard output", nothing, {"--csv", "-", "--svg", "-"}, 2, {}, "are the same file"},
      {"empty name", nothing, {"--csv", ""}, 2, {}, "the name is empty"},
      {"missing directory", nothing, {"--csv", "@/missing/t.csv"}, 2, {}, "does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    // Every case gets "sub", so a link into sub and a path through "sub/.." both resolve.
    fs::create_directory(dir.Path() / "sub");
    WriteFile(dir.File("in.jsonl"), input);
    c.setup(dir.Path());
    // An ASSERT that fails inside a setup lambda only returns from the lambda, so the test checks
    // here and stops.
    if (HasFatalFailure()) return;
    std::vector<std::string> args = {"summary", dir.File("in.jsonl")};
    for (std::string arg : c.args) {
      if (arg.starts_with("@")) arg = dir.Path().string() + arg.substr(1);
      args.push_back(arg);
    }
    // The expected state is the state before the run with the listed changes applied. Anything not
    // listed, such as a link itself, must stay as it was.
    std::map<std::string, std::string> expected = Snapshot(dir.Path());
    for (const auto& [name, what] : c.changed) expected[name] = what;

    std::unique_ptr<FifoReader> reader;
    // The reader is started only for the FIFO case. Without it, a writer opening the pipe would
    // block.
    if (fs::is_fifo(dir.Path() / "pipe")) reader = std::make_unique<FifoReader>(dir.Path() / "pipe");
    const LabResult r = RunLabWith(args);
    const std::string fromFifo = reader ? reader->Finish() : "";

    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(Snapshot(dir.Path()), expected);
    if (c.status == 0) {
      if (reader) {
        EXPECT_EQ(fromFifo, c.says);
      }
      // c.args[1] is the name given to the first option. When it is "-", standard output carries
      // the SVG and the summary figures move to standard error.
      if (c.args[1] == "-") {
        EXPECT_EQ(r.out, c.says);
        EXPECT_NE(r.err.find("Executions: 1\n"), std::string::npos) << "the figures make way: " << r.err;
      } else {
        EXPECT_NE(r.out.find("Executions: 1\n"), std::string::npos) << r.out;
      }
    } else {
      // A refused target must produce no output and exactly one error line.
      EXPECT_EQ(r.out, "");
      EXPECT_TRUE(r.err.starts_with("gep-lab: error: ")) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
  }
}

// A file system that fills up, as the size limit of a process stands for it:
// writes beyond it fail part way, as on a full disk. Whatever the point of
// failure, the file ends on the last whole write.
TEST(OutputTarget, AWriteThatDoesNotFitIsCutBackToTheLastWholeOne) {
  // Each write is 100 'r's, a digit and a newline, 102 bytes in all. The number of whole writes is
  // limit / 102: 250 and 301 give 2, 306 gives exactly 3, and 1000 gives 9.
  const std::string line(100, 'r');
  for (const rlim_t limit : {250, 300, 301, 306, 1000}) {
    SCOPED_TRACE(limit);
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    std::ostringstream standardOutput;
    OutputTarget target(PlanOutput("--output", dir.File("s.jsonl")), standardOutput);
    target.Keep();
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // With SIGXFSZ ignored, going past the limit makes write fail with "File too large" instead of
    // ending the process. The signal and the limit are both restored before checking.
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::size_t whole = 0;
    std::string error;
    try {
      // whole counts the writes that returned, and the first failing write ends the loop.
      for (; whole < 20; ++whole) target.WriteNow(line + std::to_string(whole % 10) + '\n');
    } catch (const LabError& e) {
      error = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(whole, static_cast<std::size_t>(limit / 102));
    EXPECT_NE(error.find("cannot write --output " + dir.File("s.jsonl") + ": File too large"), std::string::npos)
        << error;
    std::string expected;
    for (std::size_t i = 0; i < whole; ++i) expected += line + std::to_string(i % 10) + '\n';
    // Whatever part of the failing write got in is gone, so the file holds only whole lines.
    EXPECT_EQ(ReadFile(target.WrittenPath()), expected);
  }
}

// A FIFO that nobody has opened, or that its reader has stopped reading,
// never holds up a stop.
TEST(OutputTarget, AStopEndsTheWaitForAFifoThatTakesNothing) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  const std::string fifo = dir.File("f.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const OutputPlan plan = PlanOutput("--output", fifo);
  std::ostringstream standardOutput;
  for (const bool reader : {false, true}) {
    SCOPED_TRACE(reader ? "a reader that reads nothing" : "no reader");
    // Opened without blocking so that the test never waits for itself.
    const int held = reader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    std::atomic<int> stop = 0;
    // The stop is raised after 300 ms, while the writes are blocked on the full or unopened FIFO.
    std::thread raise([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      stop = SIGTERM;
    });
    const auto start = std::chrono::steady_clock::now();
    bool stopped = false;
    bool cut = false;
    std::size_t whole = 0;
    // Longer than a pipe takes in one piece, and not a whole part of its room.
    constexpr std::size_t kLine = 10001;
    try {
      // The target is built inside the try block, because with no reader the wait for one may
      // already be where the stop arrives.
      OutputTarget target(plan, standardOutput, &stop);
      for (;; ++whole) target.WriteNow(std::string(kLine - 1, 'r') + '\n');
    } catch (const OutputStopped& e) {
      stopped = true;
      cut = e.cut;
    }
    raise.join();
    EXPECT_TRUE(stopped);
    // The time bound proves that the stop, and not a reader, ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    if (reader) {
      // The pipe took every whole line and part of the next, and the stop says so.
      std::string taken(1 << 20, '\0');
      const ssize_t n = ::read(held, taken.data(), taken.size());
      ASSERT_GT(n, 0);
      // n / kLine whole lines matches the writes that returned, and the nonzero remainder is the
      // part of the next line the pipe took. cut reports exactly that.
      EXPECT_EQ(static_cast<std::size_t>(n) / kLine, whole);
      EXPECT_NE(static_cast<std::size_t>(n) % kLine, 0u);
      EXPECT_TRUE(cut);
      ::close(held);
    } else {
      // With no reader, no write can complete before the stop.
      EXPECT_EQ(whole, 0u);
    }
  }
}

}  // namespace
}  // namespace gep::lab
