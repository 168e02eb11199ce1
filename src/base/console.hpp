// The streams of the dialogue with the user, injected so that experiments can
// run side by side and tests can read what was said.
#pragma once

#include <istream>
#include <ostream>

namespace gep {

struct Console {
  std::istream* in;  // the file name, and the answers unless `answers` is set
  std::ostream* out;
  std::ostream* err;
  // The answer at the solution prompt, for tools that give it apart from the
  // file name; the program reads both from `in`.
  std::istream* answers = nullptr;
};

inline std::istream& AnswerStream(const Console& console) { return console.answers ? *console.answers : *console.in; }

}  // namespace gep
