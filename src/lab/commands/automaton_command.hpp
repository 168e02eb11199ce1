// gep-lab automaton: rules measured on the density classification task.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lab/common/lab_console.hpp"
#include "lab/running/density_measurement.hpp"

namespace gep::lab {

struct AutomatonOptions {
  std::vector<std::string> rules;   // names, 32 hex digits or expressions
  std::optional<std::string> from;  // a records file, whose winners are measured after the rules; "-" is standard input
  DensitySettings settings;         // steps 0: twice the cells
  std::optional<std::string> csv;   // "-" is standard output
  std::optional<std::string> json;
  std::optional<std::string> diagram;  // a .png, of the one rule given
  std::vector<double> densities{0.45, 0.55};
  int scale = 2;
};

// The bounds the command line holds the settings to.
inline constexpr int kFewestCells = 7;
inline constexpr int kMostCells = 1'000'001;
inline constexpr int kMostScale = 8;

// Measures every rule and writes the text, one rule after another, on
// standard output, or on the error stream when a file goes to standard
// output. Throws LabError for anything wrong in the options or the input,
// before any output is written.
void MeasureAutomata(const AutomatonOptions& options, const LabConsole& console);

}  // namespace gep::lab
