#include "lab/settings/design_file.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "lab/common/lab_error.hpp"
#include "lab/settings/study_size.hpp"

namespace gep::lab {

std::vector<ListedVariant> ReadDesign(std::istream& in, const std::string& name) {
  std::vector<ListedVariant> variants;
  std::size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::string_view text = std::string_view(line).substr(0, line.find('#'));
    if (text.find_first_not_of(" \t\r\v\f") == std::string_view::npos) continue;
    // Counted as it is read, so that a file of millions of lines is refused
    // before it fills the memory.
    if (variants.size() == kMaxVariants)
      throw LabError("--design " + name + " lists more than " + std::to_string(kMaxVariants) +
                     " variants, more than a study may have");
    variants.push_back(ReadVariantLine(text, name + ":" + std::to_string(number)));
  }
  if (in.bad()) throw LabError("cannot read --design " + name + ": a read failed");
  if (variants.empty())
    throw LabError("--design " + name + " lists no variant; give one a line, as NAME=VALUE words or classic");
  return variants;
}

std::vector<ListedVariant> ReadDesignFile(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw LabError("cannot read --design " + path + ": it is a directory");
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LabError("cannot read --design " + path + ": " + (errno != 0 ? std::strerror(errno) : "cannot open"));
  return ReadDesign(in, path);
}

}  // namespace gep::lab
