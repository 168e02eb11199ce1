// A mistake in what the user gave the tool: reported as one line on the error
// stream, with exit status 2.
#pragma once

#include <stdexcept>
#include <string>

namespace gep::lab {

inline constexpr int kUsageErrorStatus = 2;

struct LabError : std::runtime_error {
  explicit LabError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace gep::lab
