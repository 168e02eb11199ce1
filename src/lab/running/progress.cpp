#include "lab/running/progress.hpp"

#include <cmath>
#include <cstdio>

namespace gep::lab {

std::string ProgressLine(std::uint64_t done, std::uint64_t total, double elapsedSeconds) {
  std::string line = std::to_string(done) + "/" + std::to_string(total) + " executions";
  if (done == 0 || elapsedSeconds <= 0.0) return line;
  const double rate = static_cast<double>(done) / elapsedSeconds;
  const auto left = static_cast<long long>(std::ceil(static_cast<double>(total - done) / rate));
  char text[64];
  if (left >= 3600)
    std::snprintf(text, sizeof text, ", %.1f/s, %lldh %02lldm left", rate, left / 3600, left % 3600 / 60);
  else std::snprintf(text, sizeof text, ", %.1f/s, %lldm %02llds left", rate, left / 60, left % 60);
  return line + text;
}

}  // namespace gep::lab
