// Where an output option writes. A regular file, or a name not yet taken, is
// written beside the target and renamed over it once complete; a symlink is
// followed, so the link stays a link; a FIFO, a character device or "-"
// (standard output) gets the bytes straight. Everything is checked before any
// work starts, so a bad name costs nothing and spoils nothing.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace gep::lab {

enum class OutputKind {
  kReplace,         // regular or new file: written beside it, renamed over it
  kStream,          // FIFO or character device: written straight into it
  kStandardOutput,  // "-"
};

// What names a file for the same-file check: its device and inode, or for a
// name not yet taken, its directory's and the name within it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string newName;  // empty when the file exists
  bool operator==(const FileIdentity&) const = default;
};

struct OutputPlan {
  std::string option;  // "--csv", for messages
  std::string name;    // as given
  OutputKind kind = OutputKind::kStandardOutput;
  std::filesystem::path path;            // symlinks resolved
  std::optional<FileIdentity> identity;  // none for "-"
};

// Checks an output name without touching anything: not empty, a kind that can
// be written, its directory there and writable. Throws LabError otherwise.
OutputPlan PlanOutput(const std::string& option, const std::string& name);

// Throws LabError when two outputs, or an output and an input, are one file,
// or when "-" is given twice. Inputs that cannot be looked at are left to
// whoever reads them.
void CheckSeparate(std::span<const OutputPlan> outputs, std::span<const std::string> inputs);

// The identity of an existing file, symlinks followed.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// Thrown by an OutputTarget given a stop flag when the flag is raised while
// a FIFO or device will not take the bytes (nobody reads it, or nobody has
// opened it yet): a stop must not wait for a reader that may never come.
struct OutputStopped {
  bool cut = false;  // part of the bytes went in: the reader may see a cut line
};

class OutputTarget {
 public:
  // Opens the target (for kReplace, the file beside it). Throws LabError.
  // With `stop`, a FIFO or device is opened and written without blocking,
  // and OutputStopped ends the wait once *stop is not zero.
  OutputTarget(const OutputPlan& plan, std::ostream& standardOutput, const std::atomic<int>* stop = nullptr);
  ~OutputTarget();
  OutputTarget(const OutputTarget&) = delete;
  OutputTarget& operator=(const OutputTarget&) = delete;

  std::ostream& Stream() { return *stream_; }
  // Pushes what was written on; throws LabError when a write was lost.
  void Flush();
  // Writes `bytes` and flushes them at once. When a file cannot take them
  // all (a full disk), it is cut back to where this call began, so that it
  // ends on whole writes, and LabError says why.
  void WriteNow(std::string_view bytes);
  // Flushes and, for kReplace, renames the file into place.
  void Commit();
  // Leaves the file beside the target for a later resume instead of removing
  // it, also when Commit fails.
  void Keep() { kept_ = true; }

  const OutputPlan& Plan() const { return plan_; }
  // Where the bytes are until Commit: the file beside the target for kReplace.
  const std::filesystem::path& WrittenPath() const { return written_; }

 private:
  [[noreturn]] void Lost(int error) const;
  // After a failed write to the file: back to the last whole write, then Lost.
  [[noreturn]] void CutBack(int error);
  // After a flush: a failed one is cut back or lost; a whole one marks where
  // the file's whole writes end.
  void Flushed();
  void DrainPending();

  OutputPlan plan_;
  std::filesystem::path written_;
  std::ofstream file_;
  std::ostream* stream_;
  const std::atomic<int>* stop_ = nullptr;
  int device_ = -1;             // the FIFO or device, written without blocking when a stop can come
  std::ostringstream pending_;  // what Stream() took for it, until Flush
  std::uint64_t whole_ = 0;     // bytes of the file that whole writes made
  int lock_ = -1;               // held on the file beside the target, so a resume leaves it alone
  bool done_ = false;
  bool kept_ = false;
};

// Takes a free name for the file written beside `target` while it is made.
std::filesystem::path PartialPath(const std::filesystem::path& target);

// Files that earlier, unfinished writers left beside `target`; those of a
// writer still at work are not among them.
std::vector<std::filesystem::path> LeftoverPartials(const std::filesystem::path& target);

}  // namespace gep::lab
