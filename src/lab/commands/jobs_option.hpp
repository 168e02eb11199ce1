// --jobs, as every command that runs work on threads reads it.
#pragma once

#include <string>

namespace gep::lab {

inline constexpr unsigned kMaxJobs = 1024;

// A whole number 1..kMaxJobs; throws LabError otherwise.
unsigned ParseJobs(const std::string& text);

}  // namespace gep::lab
