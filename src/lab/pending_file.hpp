// An output file written under a temporary name beside it and renamed into
// place only once complete, so that an interrupted or failed command never
// leaves a partial file under the name asked for, nor spoils one already there.
#pragma once

#include <filesystem>
#include <fstream>

namespace gep::lab {

class PendingFile {
 public:
  // Throws LabError when the file cannot be created.
  explicit PendingFile(std::filesystem::path target);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  std::ostream& Stream() { return stream_; }
  // Throws LabError when a write was lost or the rename fails.
  void Commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::ofstream stream_;
  bool committed_ = false;
};

}  // namespace gep::lab
