/*
 * Gives each variant of a study a colour, a dash pattern and a marker, and writes tints and
 * markers as SVG text. NthLook goes through the six colours first. After each full round of
 * colours it moves to the next dash and marker pair, so looks repeat only after DistinctLooks() of
 * them. VariantLooks keeps the classic variant out of that count. MarkersAlong places MarkerSvg
 * output at indices of a point list that a chart supplies.
 */
#include "lab/rendering/variant_looks.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "lab/settings/baseline.hpp"

namespace gep::lab {
namespace {

// Okabe and Ito's colours without the classic's blue and without yellow,
// too faint on white.
constexpr std::array<const char*, 6> kColours = {"#e69f00", "#009e73", "#cc79a7", "#d55e00", "#56b4e9", "#000000"};
// Three dashes and five markers: as their counts share no factor, the pair
// runs through all fifteen combinations before one comes back.
constexpr std::array<const char*, 3> kDashes = {"9 4", "2 3", "12 3 3 3"};
constexpr std::array<Marker, 5> kMarkers = {Marker::kCircle, Marker::kSquare, Marker::kTriangle, Marker::kTriangleDown,
                                            Marker::kCross};

// One decimal per coordinate keeps the SVG short: 12.345 becomes "12.3".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

// One solid round plus fifteen dash and marker rounds, for each of six colours: 6 × (1 + 3 × 5) =
// 96.
std::size_t DistinctLooks() { return kColours.size() * (1 + kDashes.size() * kMarkers.size()); }

Look NthLook(std::size_t n) {
  // Wrapping makes n = 96 look like n = 0. For example, n = 13 takes colour 13 % 6 = 1 and round
  // 2, so dash 1 and marker 1.
  n %= DistinctLooks();
  const std::string colour = kColours[n % kColours.size()];
  const std::size_t round = n / kColours.size();
  // The first round is solid and unmarked: most studies need no more.
  if (round == 0) return {colour, "", Marker::kNone};
  return {colour, kDashes[(round - 1) % kDashes.size()], kMarkers[(round - 1) % kMarkers.size()]};
}

std::vector<Look> VariantLooks(const VariantsSummary& summary) {
  std::vector<Look> looks;
  // Only variants that are not classic are counted, so a classic variant anywhere in the list does
  // not shift the looks of the others.
  std::size_t others = 0;
  for (const VariantSummary& v : summary.variants) {
    if (IsClassic(v.settings)) {
      looks.push_back({kClassicColour, "", Marker::kNone});
      continue;
    }
    looks.push_back(NthLook(others++));
  }
  return looks;
}

std::string Tint(const std::string& colour, double share) {
  // Anything not shaped like "#rrggbb" comes back unchanged, without being parsed.
  if (colour.size() != 7 || colour.front() != '#') return colour;
  char text[8];
  int channels[3];
  for (int i = 0; i < 3; ++i) {
    const int value =
        static_cast<int>(std::strtol(colour.substr(1 + 2 * static_cast<std::size_t>(i), 2).c_str(), nullptr, 16));
    // Each channel moves toward 255 by `share` of the gap, rounded. kClassicColour at share 0.5
    // gives 0x00→128, 0x72→185 and 0xb2→217, that is "#80b9d9".
    channels[i] = static_cast<int>(std::lround(value + (255 - value) * share));
  }
  std::snprintf(text, sizeof text, "#%02x%02x%02x", channels[0], channels[1], channels[2]);
  return text;
}

std::string MarkerSvg(Marker marker, double x, double y, double size, const std::string& colour) {
  // h is half the marker's width, and every shape scales from it: the circle's radius is 0.9h, the
  // square's half-side 0.8h, and the triangles reach h from the centre.
  const double h = size / 2;
  std::ostringstream out;
  // The class names the shape, for a reader of the page to tell markers apart.
  const auto polygon = [&](const char* shape, std::initializer_list<std::array<double, 2>> corners) {
    out << "<polygon class=\"marker " << shape << "\" points=\"";
    const char* separator = "";
    for (const auto& [dx, dy] : corners) {
      out << separator << Number(x + dx) << ',' << Number(y + dy);
      separator = " ";
    }
    out << "\" fill=\"" << colour << "\" stroke=\"white\" stroke-width=\"0.8\"/>";
  };
  switch (marker) {
    case Marker::kNone: break;
    case Marker::kCircle:
      out << "<circle class=\"marker circle\" cx=\"" << Number(x) << "\" cy=\"" << Number(y) << "\" r=\""
          << Number(h * 0.9) << "\" fill=\"" << colour << "\" stroke=\"white\" stroke-width=\"0.8\"/>";
      break;
    case Marker::kSquare:
      polygon("square", {{-h * 0.8, -h * 0.8}, {h * 0.8, -h * 0.8}, {h * 0.8, h * 0.8}, {-h * 0.8, h * 0.8}});
      break;
    case Marker::kTriangle: polygon("triangle", {{0, -h}, {h, h * 0.75}, {-h, h * 0.75}}); break;
    case Marker::kTriangleDown: polygon("triangle-down", {{0, h}, {h, -h * 0.75}, {-h, -h * 0.75}}); break;
    case Marker::kCross:
      // Two strokes: a cross has no inside to fill.
      out << "<path class=\"marker cross\" d=\"M" << Number(x - h * 0.8) << ',' << Number(y - h * 0.8) << 'L'
          << Number(x + h * 0.8) << ',' << Number(y + h * 0.8) << 'M' << Number(x - h * 0.8) << ','
          << Number(y + h * 0.8) << 'L' << Number(x + h * 0.8) << ',' << Number(y - h * 0.8)
          << "\" fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2.2\"/>";
      break;
  }
  return out.str();
}

std::string MarkersAlong(std::span<const std::array<double, 2>> points, const Look& look, double phase) {
  constexpr std::size_t kMarkersOnACurve = 4;
  if (look.marker == Marker::kNone || points.empty()) return "";
  std::string out = "<g class=\"markers\">";
  // step splits the points into four equal stretches. Each marker sits a quarter into its stretch
  // and moves on by half a stretch at phase 1. With 100 points, phase 0 gives indices 6, 31, 56
  // and 81, and phase 1 gives 18, 43, 68 and 93.
  const double step = static_cast<double>(points.size()) / kMarkersOnACurve;
  for (std::size_t k = 0; k < kMarkersOnACurve; ++k) {
    const auto at = static_cast<std::size_t>((static_cast<double>(k) + 0.25 + 0.5 * phase) * step);
    // For a phase up to 1 the index stays below the size, so this check only stops the loop for
    // larger phases.
    if (at >= points.size()) break;
    out += MarkerSvg(look.marker, points[at][0], points[at][1], 8, look.colour);
  }
  return out + "</g>\n";
}

}  // namespace gep::lab
