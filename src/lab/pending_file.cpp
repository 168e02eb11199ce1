#include "lab/pending_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "lab/lab_error.hpp"

namespace gep::lab {
namespace {

[[noreturn]] void CannotWrite(const std::filesystem::path& target, const std::string& reason) {
  throw LabError("cannot write " + target.string() + ": " + reason);
}

}  // namespace

PendingFile::PendingFile(std::filesystem::path target) : target_(std::move(target)) {
  std::error_code ec;
  if (std::filesystem::is_directory(target_, ec)) CannotWrite(target_, "it is a directory");
  temporary_ = target_;
  temporary_ += ".partial-" + std::to_string(::getpid());
  errno = 0;
  stream_.open(temporary_, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!stream_) CannotWrite(target_, errno != 0 ? std::strerror(errno) : "cannot create a file beside it");
}

PendingFile::~PendingFile() {
  if (committed_) return;
  stream_.close();
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

void PendingFile::Commit() {
  stream_.flush();
  const bool written = static_cast<bool>(stream_);
  stream_.close();
  if (!written || stream_.fail()) CannotWrite(target_, "a write failed");
  std::error_code ec;
  std::filesystem::rename(temporary_, target_, ec);
  if (ec) CannotWrite(target_, ec.message());
  committed_ = true;
}

}  // namespace gep::lab
