// The command line of gep-lab: replay, sweep, summary, compare, report and automaton.
#pragma once

#include <string>

#include "lab/common/lab_console.hpp"

namespace gep::lab {

// "gep-lab 1.1 (0123456789ab)": what --version prints.
std::string VersionLine();

// Parses the arguments and runs the command. Returns the command's exit
// status; a usage or input error is one line on the error stream and status
// 2, a failure of the tool itself (out of memory) one line and status 3.
int RunLab(int argc, const char* const* argv, const LabConsole& console);

}  // namespace gep::lab
