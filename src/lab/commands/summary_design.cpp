#include "lab/commands/summary_design.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "lab/common/lab_error.hpp"
#include "lab/settings/baseline.hpp"
#include "lab/settings/settings_codec.hpp"

namespace gep::lab {

SummaryDesign MakeSummaryDesign(const DesignOptions& options, std::istream* standardInput) {
  SummaryDesign design;
  if (options.groupBy) {
    try {
      design.groupBy = std::string(SettingNamed(*options.groupBy).name);
    } catch (const LabError& error) {
      throw LabError("--group-by " + *options.groupBy + ": " + error.text);
    }
  }
  if (options.baseline) {
    ReadWantedValues(*options.baseline);  // checked now, before any record is read
    design.baseline = options.baseline;
  }
  if (options.reference) {
    const std::string& path = *options.reference;
    if (path == "-") {
      if (!standardInput) throw LabError("--reference -: standard input is not available");
      design.references = ReadReferenceFigures(*standardInput, "standard input");
    } else {
      std::error_code ec;
      if (std::filesystem::is_directory(path, ec)) throw LabError("cannot read " + path + ": it is a directory");
      errno = 0;
      std::ifstream in(path);
      if (!in) throw LabError("cannot read " + path + ": " + (errno != 0 ? std::strerror(errno) : "cannot open"));
      design.references = ReadReferenceFigures(in, path);
    }
  }
  return design;
}

}  // namespace gep::lab
