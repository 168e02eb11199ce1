// The two ways a command fails. A mistake in what the user gave the tool is a
// LabError (status 2); a failure of the tool itself, such as running out of
// memory, is a LabFailure (status 3). Either is one line on the error stream.
#pragma once

#include <stdexcept>
#include <string>

namespace gep::lab {

inline constexpr int kUsageErrorStatus = 2;
inline constexpr int kFailureStatus = 3;

struct LabError : std::runtime_error {
  explicit LabError(const std::string& message) : std::runtime_error(message), text(message) {}
  // The whole message: what() ends at a NUL that a file's bytes may hold.
  std::string text;
};

struct LabFailure : std::runtime_error {
  explicit LabFailure(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace gep::lab
