#include "lab/rendering/space_time_diagram.hpp"

#include <cmath>

#include "base/shape.hpp"
#include "fitness/density_rows.hpp"
#include "fitness/table_automaton.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/rendering/png_image.hpp"

namespace gep::lab {
namespace {

// Two bits of grey: four times smaller than a byte a pixel before
// compression, and still a light grey between the panels.
constexpr int kDepth = 2;
constexpr std::uint8_t kBlack = 0, kGap = 2, kWhite = 3;
constexpr int kGapPixels = 4;
// Far beyond any diagram a page shows, and within what PNG readers accept.
constexpr std::int64_t kMostPixels = 64 << 20;

void Check(const DiagramSettings& s) {
  if (s.cells < 1 || s.cells % 2 == 0)
    throw LabError("a diagram's row has an odd number of cells, not " + std::to_string(s.cells));
  if (s.steps < 0) throw LabError("a diagram runs 0 or more steps, not " + std::to_string(s.steps));
  if (s.scale < 1) throw LabError("a diagram's cell is 1 pixel or more, not " + std::to_string(s.scale));
  if (s.densities.empty()) throw LabError("a diagram needs at least one density");
  for (const double d : s.densities)
    if (!(d >= 0.0 && d <= 1.0)) throw LabError("a density is between 0 and 1, not " + std::to_string(d));
}

}  // namespace

std::string SpaceTimePng(const Rule& rule, const DiagramSettings& settings) {
  Check(settings);
  const int steps = StepsAllowed(settings.steps, settings.cells);
  const auto panels = static_cast<std::int64_t>(settings.densities.size());
  const std::int64_t panelWidth = std::int64_t{settings.cells} * settings.scale;
  const std::int64_t width = panels * panelWidth + (panels - 1) * kGapPixels;
  const std::int64_t height = (std::int64_t{steps} + 1) * settings.scale;
  if (width > kMostPixels / height)
    throw LabError("a diagram of " + std::to_string(width) + " by " + std::to_string(height) + " pixels is too large");
  GreyImage image{static_cast<int>(width), static_cast<int>(height), kDepth,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), kGap)};
  for (std::int64_t k = 0; k < panels; ++k) {
    const double density = settings.densities[static_cast<std::size_t>(k)];
    const auto ones = static_cast<int>(std::lround(density * settings.cells));
    const std::vector<Row> history =
        RowHistory(rule, RowWithOnes(settings.seed, static_cast<std::uint64_t>(k), settings.cells, ones), steps);
    const std::int64_t left = k * (panelWidth + kGapPixels);
    for (std::size_t t = 0; t < history.size(); ++t)
      for (std::int64_t y = 0; y < settings.scale; ++y) {
        std::uint8_t* line = image.pixels.data() + (static_cast<std::int64_t>(t) * settings.scale + y) * width + left;
        for (std::size_t i = 0; i < history[t].size(); ++i)
          for (int x = 0; x < settings.scale; ++x) *line++ = history[t][i] != 0 ? kBlack : kWhite;
      }
  }
  return PngOf(image);
}

}  // namespace gep::lab
