// The streams of the dialogue with the user, injected so that experiments can
// run side by side and tests can read what was said.
#pragma once

#include <istream>
#include <ostream>

namespace gep {

struct Console {
  std::istream* in;
  std::ostream* out;
  std::ostream* err;
};

}  // namespace gep
