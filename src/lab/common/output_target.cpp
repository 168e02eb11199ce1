/*
 * Checks output names before any work and then writes to them. PlanOutput resolves symlinks, sorts
 * the target into a file to replace, a FIFO or device, or standard output, and records an identity
 * that CheckSeparate compares across outputs and inputs. OutputTarget writes a kReplace target
 * into a partial file beside it, remembers where the last whole write ended so a failed write can
 * be cut back, and renames the file over the target on Commit. A FIFO or device given a stop flag
 * is written without blocking, collecting Stream() bytes in pending_ until a flush.
 * LeftoverPartials finds partial files of earlier writers, skipping those still locked.
 */
#include "lab/common/output_target.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkHops = 40;  // as the kernel allows
// How soon a stop is seen while a FIFO or device will not take the bytes.
constexpr int kWaitMilliseconds = 50;

[[noreturn]] void Refuse(const std::string& option, const std::string& name, const std::string& reason) {
  throw LabError("cannot write " + option + " " + name + ": " + reason);
}

// Follows a chain of symlinks by hand, so that a link to a file not yet
// there still names where the bytes go.
fs::path ResolveLinks(const OutputPlan& plan) {
  fs::path path = plan.name;
  for (int hop = 0;; ++hop) {
    struct stat info {};
    // A failed lstat, including a missing file, ends the walk, so a link to a name not yet there
    // resolves to that name.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    // After kMaxLinkHops links have been followed, the next link is refused.
    if (hop == kMaxLinkHops) Refuse(plan.option, plan.name, "too many levels of symbolic links");
    std::error_code ec;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) Refuse(plan.option, plan.name, ec.message());
    // A relative link is read from the link's own directory: out/x pointing to y becomes out/y.
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
}

std::string Describe(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a directory";
  if (S_ISSOCK(mode)) return "it is a socket";
  if (S_ISBLK(mode)) return "it is a block device";
  return "it is not a file, a FIFO or a character device";
}

// Whether a writer still holds the file, a sweep of the same output under way.
bool InUse(const fs::path& path) {
  // A file that cannot be opened counts as free.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A shared lock that would block means another descriptor holds an exclusive lock, which
  // OutputTarget takes on each partial file it writes.
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

bool Stopped(const std::atomic<int>* stop) { return stop != nullptr && stop->load() != 0; }

// A FIFO that nobody has opened for reading refuses a writer that will not
// wait (ENXIO); the waiting is done here, where a stop can end it.
int OpenDevice(const OutputPlan& plan, const std::atomic<int>* stop) {
  for (;;) {
    // Opening succeeds at once for a character device, or for a FIFO that a reader has opened.
    const int fd = ::open(plan.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno != ENXIO && errno != EINTR) Refuse(plan.option, plan.name, std::strerror(errno));
    if (Stopped(stop)) throw OutputStopped{};
    ::poll(nullptr, 0, kWaitMilliseconds);
  }
}

// Every byte into `fd`, waiting while it takes none; the error number of a
// failed write, or 0.
int WriteAll(int fd, std::string_view bytes, const std::atomic<int>* stop) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    // A write that took nothing, EAGAIN or EINTR falls through to the wait below; any other error
    // is returned for the caller to report.
    if (n < 0 && errno != EAGAIN && errno != EINTR) return errno;
    // cut is set only when some of these bytes already went in.
    if (Stopped(stop)) throw OutputStopped{sent != 0};
    pollfd ready{fd, POLLOUT, 0};
    ::poll(&ready, 1, kWaitMilliseconds);
  }
  return 0;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  // newName stays empty, so this matches only the identities of existing files.
  return FileIdentity{info.st_dev, info.st_ino, {}};
}

OutputPlan PlanOutput(const std::string& option, const std::string& name) {
  OutputPlan plan{option, name, OutputKind::kStandardOutput, {}, std::nullopt};
  if (name == "-") return plan;
  // An empty name is shown quoted so the message still shows which name was given.
  if (name.empty()) Refuse(option, "''", "the name is empty");
  plan.path = ResolveLinks(plan);
  struct stat info {};
  if (::stat(plan.path.c_str(), &info) == 0) {
    if (S_ISREG(info.st_mode)) {
      plan.kind = OutputKind::kReplace;
    } else if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
      plan.kind = OutputKind::kStream;
      if (::access(plan.path.c_str(), W_OK) != 0) Refuse(option, name, std::strerror(errno));
      plan.identity = FileIdentity{info.st_dev, info.st_ino, {}};
      // Nothing is created beside a FIFO or device, so the directory checks below are skipped.
      return plan;
    } else {
      Refuse(option, name, Describe(info.st_mode));
    }
    plan.identity = FileIdentity{info.st_dev, info.st_ino, {}};
  } else if (errno != ENOENT) {
    Refuse(option, name, std::strerror(errno));
  } else {
    plan.kind = OutputKind::kReplace;
  }
  // The new file is made beside the target, so its directory must take one.
  const fs::path directory = plan.path.has_parent_path() ? plan.path.parent_path() : fs::path(".");
  struct stat folder {};
  if (::stat(directory.c_str(), &folder) != 0)
    Refuse(option, name, "its directory " + directory.string() + " does not exist");
  if (!S_ISDIR(folder.st_mode)) Refuse(option, name, directory.string() + " is not a directory");
  // Creating the partial file in the directory needs both write and search permission.
  if (::access(directory.c_str(), W_OK | X_OK) != 0)
    Refuse(option, name, "its directory " + directory.string() + " is not writable: " + std::strerror(errno));
  // For a name not yet taken, "a/out" and "./a/out" give the same directory inode and the name
  // "out", so the two compare equal.
  if (!plan.identity) plan.identity = FileIdentity{folder.st_dev, folder.st_ino, plan.path.filename().string()};
  return plan;
}

void CheckSeparate(std::span<const OutputPlan> outputs, std::span<const std::string> inputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      // Only "-" has no identity, so two outputs without one are both standard output.
      const bool bothStandard = !outputs[i].identity && !outputs[j].identity;
      if (bothStandard || (outputs[i].identity && outputs[i].identity == outputs[j].identity))
        throw LabError(outputs[j].option + " " + outputs[j].name + " and " + outputs[i].option + " " + outputs[i].name +
                       " are the same file");
    }
    if (!outputs[i].identity) continue;
    for (const std::string& input : inputs) {
      if (input == "-") continue;
      // An input that cannot be looked at gives no identity and never matches.
      if (IdentityOf(input) == outputs[i].identity)
        throw LabError(outputs[i].option + " " + outputs[i].name + " is the same file as the input " + input);
    }
  }
  const auto standardInputs = std::count(inputs.begin(), inputs.end(), "-");
  if (standardInputs > 1) throw LabError("standard input ('-') is given as an input more than once");
}

fs::path PartialPath(const fs::path& target) {
  // A leftover of an earlier process with the same id (common in containers)
  // is kept for a resume: the name is only taken when it is free.
  const std::string base = target.string() + ".partial-" + std::to_string(::getpid());
  for (int attempt = 1;; ++attempt) {
    const std::string name = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    // O_EXCL takes the name only while it is free. For pid 4321 and out.jsonl the tries are
    // out.jsonl.partial-4321, then out.jsonl.partial-4321-2, -3 and so on.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    // Returning the base name lets the constructor's open fail with its own error message.
    if (errno != EEXIST || attempt == 1000) return base;  // opening it reports the error
  }
}

std::vector<fs::path> LeftoverPartials(const fs::path& target) {
  std::vector<fs::path> found;
  const std::string prefix = target.filename().string() + ".partial-";
  const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  // An error while reading the directory ends the scan with what was found so far.
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || !name.starts_with(prefix)) continue;
    // Only digits and hyphens may follow, as in the names PartialPath makes.
    if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == '-'; }))
      continue;
    if (!it->is_regular_file(ec) || InUse(it->path())) continue;
    found.push_back(directory / name);
  }
  // Sorted so the leftovers come in the same order each time.
  std::sort(found.begin(), found.end());
  return found;
}

OutputTarget::OutputTarget(const OutputPlan& plan, std::ostream& standardOutput, const std::atomic<int>* stop)
    : plan_(plan), stream_(&file_), stop_(stop) {
  if (plan_.kind == OutputKind::kStandardOutput) {
    stream_ = &standardOutput;
    return;
  }
  if (plan_.kind == OutputKind::kStream && stop_ != nullptr) {
    written_ = plan_.path;
    device_ = OpenDevice(plan_, stop_);
    // Stream() now fills pending_, which Flush and WriteNow drain with WriteAll.
    stream_ = &pending_;
    return;
  }
  // Without a stop flag, a FIFO or device is opened here as a file and may block until a reader
  // comes.
  written_ = plan_.kind == OutputKind::kReplace ? PartialPath(plan_.path) : plan_.path;
  // Cleared so that a failed open that sets no errno gets the plain message.
  errno = 0;
  file_.open(written_, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!file_) Refuse(plan_.option, plan_.name, errno != 0 ? std::strerror(errno) : "cannot create a file beside it");
  if (plan_.kind == OutputKind::kReplace) {
    lock_ = ::open(written_.c_str(), O_RDONLY | O_CLOEXEC);
    // The lock only marks the file as in use for LeftoverPartials; a failure to take it is
    // ignored.
    if (lock_ >= 0) ::flock(lock_, LOCK_EX | LOCK_NB);
    // The replacement keeps the permissions of the file it replaces.
    struct stat old {};
    // When no target exists yet, the stat fails and the new file keeps the mode it was created
    // with.
    if (::stat(plan_.path.c_str(), &old) == 0) ::chmod(written_.c_str(), old.st_mode & 07777);
  }
}

OutputTarget::~OutputTarget() {
  if (device_ >= 0) ::close(device_);
  // Closing releases the flock on the partial file.
  if (lock_ >= 0) ::close(lock_);
  // Committed outputs, and outputs that are not partial files, have nothing to clean up.
  if (done_ || plan_.kind != OutputKind::kReplace) return;
  file_.close();
  if (kept_) return;
  std::error_code ignored;
  fs::remove(written_, ignored);
}

void OutputTarget::Lost(int error) const {
  const std::string reason = error != 0 ? std::strerror(error) : "a write failed";
  if (plan_.kind == OutputKind::kStandardOutput) throw LabError("cannot write to standard output: " + reason);
  Refuse(plan_.option, plan_.name, reason);
}

void OutputTarget::CutBack(int error) {
  file_.clear();
  file_.close();  // may push a little more of the failed write; the cut below undoes it
  ::truncate(written_.c_str(), static_cast<off_t>(whole_));
  Lost(error);
}

void OutputTarget::DrainPending() {
  const std::string bytes = pending_.str();
  // The buffer is emptied before writing, so the next drain does not send the same bytes again.
  pending_.str("");
  if (const int error = WriteAll(device_, bytes, stop_)) Lost(error);
}

void OutputTarget::Flushed() {
  if (!*stream_) {
    // CutBack never returns, so the Lost below is reached only for kinds other than kReplace.
    if (plan_.kind == OutputKind::kReplace) CutBack(errno);
    Lost(errno);
  }
  // After a good flush, the write position is where the whole writes end.
  if (plan_.kind == OutputKind::kReplace) whole_ = static_cast<std::uint64_t>(file_.tellp());
}

void OutputTarget::Flush() {
  if (device_ >= 0) return DrainPending();
  errno = 0;
  stream_->flush();
  Flushed();
}

void OutputTarget::WriteNow(std::string_view bytes) {
  if (device_ >= 0) {
    // Bytes still pending go first, so the order Stream() gave them is kept.
    DrainPending();
    if (const int error = WriteAll(device_, bytes, stop_)) Lost(error);
    return;
  }
  errno = 0;
  stream_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  stream_->flush();
  Flushed();
}

void OutputTarget::Commit() {
  Flush();
  if (plan_.kind == OutputKind::kStandardOutput) return;
  if (device_ >= 0) {
    done_ = true;
    return;
  }
  errno = 0;
  file_.close();
  // Closing flushes what the stream still buffers, so a full disk may first show up here.
  if (file_.fail()) Lost(errno);
  // Set before the rename, so the destructor never removes the file; a failed rename cleans up
  // just below.
  done_ = true;
  if (plan_.kind != OutputKind::kReplace) return;
  std::error_code ec;
  // The partial file sits in the target's own directory, so the rename stays on one filesystem and
  // replaces the target in a single step.
  fs::rename(written_, plan_.path, ec);
  if (ec) {
    const std::string reason = ec.message();
    if (!kept_) fs::remove(written_, ec);
    Refuse(plan_.option, plan_.name, reason);
  }
}

}  // namespace gep::lab
