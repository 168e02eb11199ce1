// --group-by, --baseline and --reference, which summary and report share.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "lab/commands/summary_design.hpp"

namespace gep::lab {

struct DesignFlags {
  std::string groupBy, baseline, reference;
};

void AddDesignOptions(CLI::App& command, DesignFlags& flags);

// The options the command line gave, once parsed.
DesignOptions DesignGiven(const CLI::App& command, const DesignFlags& flags);

}  // namespace gep::lab
