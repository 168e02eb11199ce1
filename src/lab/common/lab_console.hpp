// The console streams a command is given, so that tests can hand it strings.
#pragma once

#include <istream>
#include <ostream>

namespace gep::lab {

struct LabConsole {
  std::istream* in;
  std::ostream* out;
  std::ostream* err;
  bool errIsTerminal = false;  // the sweep shows its progress only then
};

}  // namespace gep::lab
