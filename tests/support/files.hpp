// Temporary directories and whole-file reads and writes for tests.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

namespace gep::test_support {

// A fresh directory under the system temp directory, removed with its content.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gep-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  bool Valid() const { return !path_.empty(); }
  const std::filesystem::path& Path() const { return path_; }
  std::string File(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file of `folder`, path to content: what a refused command must leave as it was.
inline std::map<std::string, std::string> DirectorySnapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files[entry.path().string()] = ReadFile(entry.path());
  return files;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view content) {
  std::ofstream(path, std::ios::binary) << content;
}

// A character device node of our own, standing in for a system one (1,7 is
// the device that refuses every write for want of space). Empty when the node
// cannot be made.
inline std::string MakeCharacterDevice(const TempDir& dir, std::string_view name, unsigned major, unsigned minor) {
  const std::string path = dir.File(name);
  if (mknod(path.c_str(), S_IFCHR | 0600, makedev(major, minor)) != 0) return {};
  return path;
}

}  // namespace gep::test_support
