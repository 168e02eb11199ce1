// The execution that gep performs when the clock reads a given second.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "base/shape.hpp"

namespace gep::lab {

struct ReplayOptions {
  std::uint32_t seed = 0;
  std::optional<std::string> resultsFile;  // answers the file-name question
  std::optional<char> answer;              // answers the solution prompt
  Shape settings;                          // the variant; the classic experiment by default
};

// The same dialogue, results file and exit status as gep, at the variant's
// numbers; the two answers come from `in` unless given.
int Replay(const ReplayOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace gep::lab
