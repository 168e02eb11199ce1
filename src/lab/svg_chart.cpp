/*
 * Draws the per-generation table as one SVG chart over a shared generation axis. A band spans the
 * first to third quartile of best fitness, a line gives its mean, and a second line on its own
 * right-hand percentage axis gives the share of runs solved. Each Scale maps a data range linearly
 * onto pixels. The fitness and solved scales run from kBottom up to kTop, so larger values sit
 * higher. The grid and ticks go down first, then the data, then the axes and legend on top.
 */
#include "lab/svg_chart.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "gep.hpp"

namespace gep::lab {
namespace {

constexpr double kWidth = 960, kHeight = 580;
// SVG y grows downward, so kTop is the smaller y of the plot area.
constexpr double kLeft = 80, kRight = 880, kTop = 70, kBottom = 450;  // the plot area
constexpr const char* kBandColour = "#9ecae1";
constexpr const char* kMeanColour = "#08519c";
constexpr const char* kSolvedColour = "#d95f02";

// Every coordinate is written with one decimal.
std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// %g drops trailing zeros, so tick labels read 104 or 2.5 rather than 104.000000.
std::string Label(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

struct Scale {
  double lo, hi;      // data range
  double from, to;    // pixel range
  // Needs hi != lo; mapping 0..50 onto 80..880 puts generation 25 at x 480.
  double operator()(double v) const { return from + (v - lo) / (hi - lo) * (to - from); }
};

// Fitness is 0, 1 or 97..128: a lower bound on a multiple of 8 and ticks on a
// power of two keep 128 on a tick.
Scale FitnessScale(std::span<const GenerationRow> table) {
  // Starting at kMaxFitness makes an empty table come out as the top eight units after the clamp.
  double lowest = kMaxFitness;
  for (const GenerationRow& row : table) lowest = std::min({lowest, row.q1, row.mean});
  // The lowest q1 or mean is floored to a multiple of 8 (101.5 gives 96). The clamp keeps lo at or
  // above 0 and at least 8 below the top.
  const double lo = std::clamp(std::floor(lowest / 8.0) * 8.0, 0.0, kMaxFitness - 8.0);
  return {lo, static_cast<double>(kMaxFitness), kBottom, kTop};
}

// Doubles the step from 1 until at most eight steps span the range: a range of 32 gives 4, and one
// of 128 gives 16.
double FitnessStep(const Scale& s) {
  double step = 1;
  while ((s.hi - s.lo) / step > 8) step *= 2;
  return step;
}

Scale SolvedScale(std::span<const GenerationRow> table) {
  double highest = 0;
  for (const GenerationRow& row : table) highest = std::max(highest, row.solvedShare);
  constexpr std::array<double, 6> kTops = {0.05, 0.1, 0.2, 0.25, 0.5, 1.0};
  // Picks the smallest listed top that covers the highest share. The 1e-12 slack keeps a share
  // that rounds just above a top on that top; for example, a highest share of 0.22 gives 0.25.
  const double top = *std::find_if(kTops.begin(), kTops.end(), [&](double t) { return t >= highest - 1e-12; });
  return {0.0, top, kBottom, kTop};
}

// The first step giving at most ten intervals, in real division: for last 73, 5 gives 14.6 and 10
// gives 7.3, so the step is 10.
double GenerationStep(int last) {
  for (const double step : {1, 2, 5, 10, 20, 50, 100, 200, 500})
    if (last / step <= 10) return step;
  return 1000;
}

// `extra` is pasted into the tag as it stands, so it has to begin with a space.
void Text(std::ostream& out, double x, double y, const std::string& anchor, const std::string& text,
          const std::string& extra = "") {
  out << "<text x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" text-anchor=\"" << anchor << "\"" << extra << ">"
      << text << "</text>\n";
}

void Line(std::ostream& out, double x1, double y1, double x2, double y2, const std::string& style) {
  out << "<line x1=\"" << Num(x1) << "\" y1=\"" << Num(y1) << "\" x2=\"" << Num(x2) << "\" y2=\"" << Num(y2)
      << "\" " << style << "/>\n";
}

// `value` picks the plotted field of a row; each point pairs the row's generation with that value,
// both in pixels.
template <class Value>
void Polyline(std::ostream& out, std::span<const GenerationRow> table, const Scale& x, const Scale& y, Value value,
              const std::string& style) {
  out << "<polyline fill=\"none\" " << style << " points=\"";
  for (const GenerationRow& row : table) out << Num(x(row.generation)) << ',' << Num(y(value(row))) << ' ';
  out << "\"/>\n";
}

// The legend row sits 80 px below the plot, with its entries placed at fixed offsets of 340 and
// 190 px.
void Legend(std::ostream& out) {
  const double y = kBottom + 80;
  double x = kLeft + 20;
  out << "<rect x=\"" << Num(x) << "\" y=\"" << Num(y - 10) << "\" width=\"30\" height=\"14\" fill=\"" << kBandColour
      << "\"/>\n";
  Text(out, x + 38, y + 2, "start", "Best fitness, middle half of runs (quartiles)");
  x += 340;
  Line(out, x, y - 3, x + 30, y - 3, std::string("stroke=\"") + kMeanColour + "\" stroke-width=\"2.5\"");
  Text(out, x + 38, y + 2, "start", "Best fitness, mean");
  x += 190;
  Line(out, x, y - 3, x + 30, y - 3, std::string("stroke=\"") + kSolvedColour + "\" stroke-width=\"2.5\"");
  Text(out, x + 38, y + 2, "start", "Runs solved by then (%)");
}

}  // namespace

void WriteConvergenceSvg(std::span<const GenerationRow> table, std::uint64_t executions, std::ostream& out) {
  // An empty table or one ending at generation 0 still gets an x range of 1, so the x Scale never
  // divides by zero.
  const int last = table.empty() ? 1 : std::max(1, table.back().generation);
  const Scale x{0.0, static_cast<double>(last), kLeft, kRight};
  const Scale fitness = FitnessScale(table);
  const Scale solved = SolvedScale(table);
  // The run count in the subtitle is read from the first row alone.
  const std::uint64_t runs = table.empty() ? 0 : table.front().runs;

  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << kWidth << "\" height=\"" << kHeight
      << "\" viewBox=\"0 0 " << kWidth << ' ' << kHeight << "\" font-family=\"sans-serif\" font-size=\"13\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  Text(out, kWidth / 2, 28, "middle", "Best fitness and runs solved per generation", " font-size=\"18\"");
  Text(out, kWidth / 2, 50, "middle",
       std::to_string(executions) + " executions, " + std::to_string(runs) + " runs", " fill=\"#555\"");

  // Grid and left ticks.
  const double fitnessStep = FitnessStep(fitness);
  // The small slack lets the last step reach hi despite rounding in the repeated additions.
  for (double v = fitness.lo; v <= fitness.hi + 1e-9; v += fitnessStep) {
    Line(out, kLeft, fitness(v), kRight, fitness(v), "stroke=\"#e0e0e0\"");
    Text(out, kLeft - 8, fitness(v) + 4, "end", Label(v));
  }
  // Six labels at fifths of the solved top, shown in percent: a top of 0.25 gives 0, 5, 10, 15,
  // 20, 25.
  for (int i = 0; i <= 5; ++i) {
    const double share = solved.hi * i / 5.0;
    Text(out, kRight + 8, solved(share) + 4, "start", Label(share * 100.0), std::string(" fill=\"") + kSolvedColour + "\"");
  }
  const double generationStep = GenerationStep(last);
  // The generation ticks count in doubles; each label is the tick cast to int.
  for (double g = 0; g <= last + 1e-9; g += generationStep) {
    Line(out, x(g), kBottom, x(g), kBottom + 5, "stroke=\"black\"");
    Text(out, x(g), kBottom + 20, "middle", std::to_string(static_cast<int>(g)));
  }

  // Data.
  if (!table.empty()) {
    // The outline keeps a band of zero height (equal quartiles) visible.
    out << "<polygon fill=\"" << kBandColour << "\" fill-opacity=\"0.7\" stroke=\"" << kBandColour
        << "\" stroke-width=\"1.5\" stroke-linejoin=\"round\" points=\"";
    // The band traces q3 forward and then q1 backward, so the polygon closes on itself.
    for (const GenerationRow& row : table) out << Num(x(row.generation)) << ',' << Num(fitness(row.q3)) << ' ';
    for (auto row = table.rbegin(); row != table.rend(); ++row)
      out << Num(x(row->generation)) << ',' << Num(fitness(row->q1)) << ' ';
    out << "\"/>\n";
    Polyline(out, table, x, fitness, [](const GenerationRow& r) { return r.mean; },
             std::string("stroke=\"") + kMeanColour + "\" stroke-width=\"2.5\"");
    Polyline(out, table, x, solved, [](const GenerationRow& r) { return r.solvedShare; },
             std::string("stroke=\"") + kSolvedColour + "\" stroke-width=\"2.5\"");
  }

  // Axes and their titles.
  Line(out, kLeft, kTop, kLeft, kBottom, "stroke=\"black\"");
  // The right axis takes the solved colour, matching its labels and curve.
  Line(out, kRight, kTop, kRight, kBottom, std::string("stroke=\"") + kSolvedColour + "\"");
  Line(out, kLeft, kBottom, kRight, kBottom, "stroke=\"black\"");
  Text(out, (kLeft + kRight) / 2, kBottom + 45, "middle", "Generation");
  // Rotated titles are drawn at the origin and placed by the transform: translate moves them, and
  // then rotate turns them about that point.
  Text(out, 0, 0, "middle", "Best fitness",
       " transform=\"translate(" + Num(kLeft - 50) + "," + Num((kTop + kBottom) / 2) + ") rotate(-90)\"");
  Text(out, 0, 0, "middle", "Runs solved (%)",
       " transform=\"translate(" + Num(kRight + 55) + "," + Num((kTop + kBottom) / 2) + ") rotate(90)\" fill=\"" +
           kSolvedColour + "\"");
  Legend(out);
  out << "</svg>\n";
}

}  // namespace gep::lab
