// gep-lab report: the study report of one or many sweep files as one HTML page.
#pragma once

#include <string>
#include <vector>

namespace gep::lab {

struct ReportOptions {
  std::vector<std::string> inputs;
  std::string html;
};

// Throws LabError on unreadable or empty input, or an unwritable output;
// nothing is written then.
void WriteStudyReport(const ReportOptions& options);

}  // namespace gep::lab
