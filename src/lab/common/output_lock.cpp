#include "lab/common/output_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

constexpr std::string_view kLockSuffix = ".lock";

// Why a file at the lock's name is not a lock file; empty when it may be one.
std::string NotALockFile(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return "it is a symbolic link, which a sweep neither follows nor removes";
  if (S_ISDIR(info.st_mode)) return "it is a directory";
  if (!S_ISREG(info.st_mode)) return "it is not a regular file";
  if (info.st_size != 0)
    return "it holds " + std::to_string(info.st_size) + (info.st_size == 1 ? " byte" : " bytes") +
           ", and a lock file is empty";
  return {};
}

// Whether the name still stands for the open file `fd`, not for whatever
// has taken its place; `held` receives the open file's status.
bool NameIsStill(int fd, const std::filesystem::path& path, struct stat& held) {
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

[[noreturn]] void RefuseFile(const std::string& shown, const std::string& path, const std::string& why) {
  throw LabError("cannot lock --output " + shown + ": " + path + " is not a sweep's lock file: " + why +
                 "; move it away and start again");
}

}  // namespace

void RefuseLockName(const std::filesystem::path& target, const std::string& shown) {
  const std::string name = target.filename().string();
  if (name.size() <= kLockSuffix.size() || !name.ends_with(kLockSuffix)) return;
  const std::string other = target.string().substr(0, target.string().size() - kLockSuffix.size());
  throw LabError("cannot write --output " + shown + ": " + target.string() +
                 " is the name of the lock file of a sweep to " + other +
                 ", which that sweep removes as it ends; choose a name that does not end in .lock");
}

OutputLock::OutputLock(const std::filesystem::path& target, const std::string& shown)
    : path_(target.string() + std::string(kLockSuffix)) {
  // The holder removes the file as it ends; a lock taken on a file already
  // removed (or replaced) guards nothing, so it is taken again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Looked at first so that a link or a folder is named as what it is.
    struct stat before {};
    if (::lstat(path_.c_str(), &before) == 0) {
      const std::string why = NotALockFile(before);
      if (!why.empty()) RefuseFile(shown, path_.string(), why);
    }
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) {
      const int error = errno;
      // Replaced by a link or a folder since it was looked at.
      if ((error == ELOOP || error == EISDIR) && ::lstat(path_.c_str(), &before) == 0)
        RefuseFile(shown, path_.string(), NotALockFile(before));
      throw LabError("cannot lock --output " + shown + ": " + path_.string() + ": " + std::strerror(error));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK)
        throw LabError("--output " + shown + " is in use by another sweep; wait until it ends or write elsewhere");
      throw LabError("cannot lock --output " + shown + ": " + std::strerror(error));
    }
    struct stat held {};
    if (NameIsStill(fd, path_, held)) {
      // Anything but an empty file of that name is somebody's, and the lock
      // would remove it as it ends.
      const std::string why = NotALockFile(held);
      if (!why.empty()) {
        ::close(fd);
        RefuseFile(shown, path_.string(), why);
      }
      fd_ = fd;
      return;
    }
    ::close(fd);
  }
  throw LabError("cannot lock --output " + shown + ": " + path_.string() + " keeps changing");
}

OutputLock::~OutputLock() {
  // Removed while still held, so that no other writer locks it in between;
  // and only while the name is still this lock's: a file put in its place
  // is somebody else's.
  struct stat held {};
  if (NameIsStill(fd_, path_, held)) ::unlink(path_.c_str());
  ::close(fd_);
}

}  // namespace gep::lab
