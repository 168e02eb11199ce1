// One writer per output: an advisory lock on a file beside it, held for the
// writer's life. The kernel drops the lock when the process dies, so a crash
// leaves nothing that blocks the next writer.
#pragma once

#include <filesystem>
#include <string>

namespace gep::lab {

// Throws LabError when `target` (symlinks already resolved) has the name of
// another output's lock file, FILE.lock: a sweep to FILE would lock it, and
// remove it as it ends.
void RefuseLockName(const std::filesystem::path& target, const std::string& shown);

class OutputLock {
 public:
  // Takes the lock for `target` (symlinks already resolved) or throws
  // LabError naming `shown` when another writer holds it, or when the lock
  // file's name is taken by anything but an empty regular file (which it
  // names, with what it is).
  OutputLock(const std::filesystem::path& target, const std::string& shown);
  // Removes the lock file and releases the lock.
  ~OutputLock();
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace gep::lab
