#include <charconv>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "lab/commands/automaton_command.hpp"
#include "lab/commands/density_lines.hpp"
#include "lab/commands/jobs_option.hpp"
#include "lab/commands/sub_command.hpp"
#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

struct AutomatonArguments {
  std::string cells, rows, density, steps, seed, jobs, densities, scale;
};

// Numbers are read here rather than by the option parser, so that each
// message names the option and the bound that was missed.
std::uint64_t Whole(const std::string& option, const std::string& text, std::uint64_t most) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text.front() == '+' || ec == std::errc::invalid_argument || end != text.data() + text.size())
    throw LabError(option + " '" + text + "' is not a whole number");
  if (ec == std::errc::result_out_of_range || value > most)
    throw LabError(option + " " + text + " is more than " + std::to_string(most));
  return value;
}

int WholeInt(const std::string& option, const std::string& text) {
  return static_cast<int>(Whole(option, text, std::numeric_limits<int>::max()));
}

std::vector<double> Densities(const std::string& text) {
  std::vector<double> densities;
  for (std::size_t from = 0; from <= text.size();) {
    const std::size_t comma = std::min(text.find(',', from), text.size());
    const std::string item = text.substr(from, comma - from);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
    if (item.empty() || ec != std::errc{} || end != item.data() + item.size())
      throw LabError("--densities '" + text + "': '" + item + "' is not a decimal");
    if (!(value > 0.0 && value < 1.0))
      throw LabError("--densities '" + text + "': " + item + " is not between 0 and 1, both left out");
    densities.push_back(value);
    from = comma + 1;
  }
  return densities;
}

}  // namespace

SubCommand AddAutomatonCommand(CLI::App& app, const LabConsole& console) {
  const auto options = std::make_shared<AutomatonOptions>();
  const auto given = std::make_shared<AutomatonArguments>();
  const auto from = std::make_shared<std::string>();
  const auto csv = std::make_shared<std::string>();
  const auto json = std::make_shared<std::string>();
  const auto diagram = std::make_shared<std::string>();
  CLI::App* automaton = app.add_subcommand(
      "automaton", "Rules measured as cellular automata on the density classification task (see docs/gep-lab.md).");
  automaton->add_option("rules", options->rules, "Rules: a name (gkl, classic, ...), 32 hex digits or an expression")
      ->type_name("RULE");
  automaton->add_option("--from", *from, "Also the first winner of every record of FILE (- is standard input)")
      ->type_name("FILE");
  automaton->add_option("--cells", given->cells, "Cells of the ring, odd, 7..1000001 (default 149)")->type_name("N");
  automaton->add_option("--rows", given->rows, "Initial rows measured (default 10000)")->type_name("K");
  automaton->add_option("--density", given->density, "How initial rows are drawn (default binomial)")
      ->type_name("binomial|uniform");
  automaton->add_option("--steps", given->steps, "Steps a row may take to settle (default twice the cells)")
      ->type_name("T");
  automaton->add_option("--seed", given->seed, "Seed of the initial rows (default 1)")->type_name("S");
  automaton->add_option("--jobs", given->jobs, "Worker threads, 1..1024 (default 1)")->type_name("N");
  automaton->add_option("--csv", *csv, "Write one CSV row per rule to FILE (- is standard output)")->type_name("FILE");
  automaton->add_option("--json", *json, "Write one JSON line per rule to FILE (- is standard output)")
      ->type_name("FILE");
  CLI::Option* drawn =
      automaton->add_option("--diagram", *diagram, "Write the space-time diagram of the one rule to FILE.png")
          ->type_name("FILE");
  automaton->add_option("--densities", given->densities, "The diagram's panels by share of 1s (default 0.45,0.55)")
      ->type_name("D1,D2,...")
      ->needs(drawn);
  automaton->add_option("--scale", given->scale, "Pixels per cell in the diagram, 1..8 (default 2)")
      ->type_name("K")
      ->needs(drawn);
  return {automaton, [automaton, options, given, from, csv, json, diagram, &console] {
            DensitySettings& s = options->settings;
            if (automaton->count("--from")) options->from = *from;
            if (automaton->count("--cells")) s.cells = WholeInt("--cells", given->cells);
            if (automaton->count("--rows"))
              s.rows = Whole("--rows", given->rows, std::numeric_limits<std::uint64_t>::max());
            if (automaton->count("--density")) {
              const auto density = DensityNamed(given->density);
              if (!density) throw LabError("--density '" + given->density + "' is neither binomial nor uniform");
              s.density = *density;
            }
            if (automaton->count("--steps")) {
              s.steps = WholeInt("--steps", given->steps);
              if (s.steps == 0) throw LabError("--steps must be at least 1");
            }
            if (automaton->count("--seed"))
              s.seed = Whole("--seed", given->seed, std::numeric_limits<std::uint64_t>::max());
            if (automaton->count("--jobs")) s.jobs = static_cast<int>(ParseJobs(given->jobs));
            if (automaton->count("--csv")) options->csv = *csv;
            if (automaton->count("--json")) options->json = *json;
            if (automaton->count("--diagram")) options->diagram = *diagram;
            if (automaton->count("--densities")) options->densities = Densities(given->densities);
            if (automaton->count("--scale")) options->scale = WholeInt("--scale", given->scale);
            MeasureAutomata(*options, console);
            return 0;
          }};
}

}  // namespace gep::lab
