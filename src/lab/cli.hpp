// The command line of gep-lab: replay, sweep and summary.
#pragma once

#include <istream>
#include <ostream>
#include <string_view>

namespace gep::lab {

inline constexpr std::string_view kLabVersion = "gep-lab 1.0";

struct LabConsole {
  std::istream* in;
  std::ostream* out;
  std::ostream* err;
  bool errIsTerminal = false;  // the sweep shows its progress only then
};

// Parses the arguments and runs the command. Returns the command's exit
// status; a usage or input error is one line on the error stream and status 2.
int RunLab(int argc, const char* const* argv, const LabConsole& console);

}  // namespace gep::lab
