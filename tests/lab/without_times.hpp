// Sweep lines with the values of their time fields cut out: the only bytes
// allowed to differ between two sweeps of the same seeds by one build.
#pragma once

#include <string>
#include <string_view>

namespace gep::lab {

inline std::string WithoutTimes(std::string lines) {
  for (const std::string_view field : {",\"elapsed_seconds\":", ",\"cpu_seconds\":"}) {
    for (auto at = lines.find(field); at != std::string::npos; at = lines.find(field, at)) {
      auto end = at + field.size();
      while (end < lines.size() && std::string_view("+-.0123456789eE").find(lines[end]) != std::string_view::npos)
        ++end;
      lines.erase(at, end - at);
    }
  }
  return lines;
}

}  // namespace gep::lab
