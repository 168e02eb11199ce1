// gep-lab report: the study report of one or many sweep files as one HTML page.
#pragma once

#include <string>
#include <vector>

#include "lab/commands/summary_design.hpp"
#include "lab/common/lab_console.hpp"

namespace gep::lab {

struct ReportOptions {
  std::vector<std::string> inputs;
  std::string html;
  DesignOptions design;  // --group-by, --baseline, --reference
};

// The output follows the lab's output rules ("-" is standard output) and must
// not be an input. Throws LabError on unreadable or empty input, or an
// unwritable output; nothing is written then.
void WriteStudyReport(const ReportOptions& options, const LabConsole& console);

}  // namespace gep::lab
