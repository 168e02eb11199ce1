// gep-lab summary: figures of one or many sweep files, with the optional
// per-generation table and chart.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace gep::lab {

struct SummaryOptions {
  std::vector<std::string> inputs;
  std::optional<std::string> svg;
  std::optional<std::string> csv;
};

// Throws LabError on unreadable input or an unwritable output; nothing is
// printed or written then. Warnings (inputs from different builds) go to `err`.
void SummariseFiles(const SummaryOptions& options, std::ostream& out, std::ostream& err);

}  // namespace gep::lab
