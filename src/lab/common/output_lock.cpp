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

OutputLock::OutputLock(const std::filesystem::path& target, const std::string& shown)
    : path_(target.string() + ".lock") {
  // The holder removes the file as it ends; a lock taken on a file already
  // removed (or replaced) guards nothing, so it is taken again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) throw LabError("cannot lock --output " + shown + ": " + path_.string() + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK)
        throw LabError("--output " + shown + " is in use by another sweep; wait until it ends or write elsewhere");
      throw LabError("cannot lock --output " + shown + ": " + std::strerror(error));
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::stat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      // A lock file is empty: anything else of that name is somebody's, and
      // the lock would remove it as it ends.
      if (!S_ISREG(held.st_mode) || held.st_size != 0) {
        ::close(fd);
        throw LabError("cannot lock --output " + shown + ": " + path_.string() +
                       " is not a sweep's lock file; move it away and start again");
      }
      fd_ = fd;
      return;
    }
    ::close(fd);
  }
  throw LabError("cannot lock --output " + shown + ": " + path_.string() + " keeps changing");
}

OutputLock::~OutputLock() {
  // Removed while still held, so that no other writer locks it in between.
  ::unlink(path_.c_str());
  ::close(fd_);
}

}  // namespace gep::lab
