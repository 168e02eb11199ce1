// The options that arrange a summary or report: groups, baselines and outside
// figures, as given on the command line.
#pragma once

#include <istream>
#include <optional>
#include <string>

#include "lab/analysis/summary_variants.hpp"

namespace gep::lab {

struct DesignOptions {
  std::optional<std::string> groupBy;    // --group-by SETTING
  std::optional<std::string> baseline;   // --baseline 'NAME=VALUE ...'
  std::optional<std::string> reference;  // --reference FILE; "-" is standard input
};

// Checks the names and reads the reference file. Throws LabError with one line.
SummaryDesign MakeSummaryDesign(const DesignOptions& options, std::istream* standardInput);

}  // namespace gep::lab
