#include "lab/rendering/variant_looks.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "lab/settings/baseline.hpp"

namespace gep::lab {
namespace {

// Okabe and Ito's colours without the classic's blue and without yellow,
// too faint on white.
constexpr std::array<const char*, 6> kColours = {"#e69f00", "#009e73", "#cc79a7", "#d55e00", "#56b4e9", "#000000"};
constexpr std::array<const char*, 3> kDashes = {"", "9 4", "2 3"};

}  // namespace

std::vector<Look> VariantLooks(const VariantsSummary& summary) {
  std::vector<Look> looks;
  std::size_t others = 0;
  for (const VariantSummary& v : summary.variants) {
    if (IsClassic(v.settings)) {
      looks.push_back({kClassicColour, ""});
      continue;
    }
    looks.push_back({kColours[others % kColours.size()], kDashes[(others / kColours.size()) % kDashes.size()]});
    ++others;
  }
  return looks;
}

std::string Tint(const std::string& colour, double share) {
  if (colour.size() != 7 || colour.front() != '#') return colour;
  char text[8];
  int channels[3];
  for (int i = 0; i < 3; ++i) {
    const int value =
        static_cast<int>(std::strtol(colour.substr(1 + 2 * static_cast<std::size_t>(i), 2).c_str(), nullptr, 16));
    channels[i] = static_cast<int>(std::lround(value + (255 - value) * share));
  }
  std::snprintf(text, sizeof text, "#%02x%02x%02x", channels[0], channels[1], channels[2]);
  return text;
}

}  // namespace gep::lab
