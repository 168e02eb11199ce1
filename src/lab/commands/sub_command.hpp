// The sub-commands of gep-lab's command line. Each adds itself, with its
// options, to the command line, and says how it runs once the line names it.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

#include "lab/common/lab_console.hpp"

namespace gep::lab {

struct SubCommand {
  const CLI::App* app;
  std::function<int()> run;  // the command's exit status
};

SubCommand AddReplayCommand(CLI::App& app, const LabConsole& console);
// `program` is the name the command that resumes a stopped sweep starts with.
SubCommand AddSweepCommand(CLI::App& app, const LabConsole& console, std::string program);
SubCommand AddSummaryCommand(CLI::App& app, const LabConsole& console);
SubCommand AddCompareCommand(CLI::App& app, const LabConsole& console);
SubCommand AddReportCommand(CLI::App& app, const LabConsole& console);
SubCommand AddAutomatonCommand(CLI::App& app, const LabConsole& console);

}  // namespace gep::lab
