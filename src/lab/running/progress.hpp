// The sweep's progress line: executions done, rate and time left.
#pragma once

#include <cstdint>
#include <string>

namespace gep::lab {

// "37/1000 executions, 14.2/s, 1m 08s left"; the rate and the time left are
// left out until something is done.
std::string ProgressLine(std::uint64_t done, std::uint64_t total, double elapsedSeconds);

}  // namespace gep::lab
