// A number with a fixed count of decimals, as the tables print them.
#pragma once

#include <cstdio>
#include <string>

namespace gep::lab {

inline std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace gep::lab
