// gep-lab summary: figures of one or many sweep files, with the optional
// per-generation table and chart; the records grouped by their settings, and
// with several variants each compared with the baseline.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lab/commands/summary_design.hpp"
#include "lab/common/lab_console.hpp"

namespace gep::lab {

struct SummaryOptions {
  std::vector<std::string> inputs;  // "-" is standard input
  std::optional<std::string> svg;   // "-" is standard output
  std::optional<std::string> csv;   // with variants, two more tables go beside it (VariantCsvName)
  DesignOptions design;             // --group-by, --baseline, --reference
};

// Prints the figures on standard output, or on the error stream when a file
// goes to standard output; warnings (inputs from different builds) go to the
// error stream. Throws LabError on unreadable input or an unwritable output,
// or when an output is an input or another output; every output is checked
// before anything is read, and none is written then.
void SummariseFiles(const SummaryOptions& options, const LabConsole& console);

}  // namespace gep::lab
