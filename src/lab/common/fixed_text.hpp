// Numbers as the tables print them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace gep::lab {

inline std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// 1234567 -> "1,234,567": efforts and counts of six or seven digits are read
// at a glance only when grouped.
inline std::string Thousands(std::uint64_t value) {
  std::string digits = std::to_string(value), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// A share as a percentage: Percent(0.0678, 2) -> "6.78%".
inline std::string Percent(double share, int decimals) { return Fixed(share * 100.0, decimals) + "%"; }

}  // namespace gep::lab
