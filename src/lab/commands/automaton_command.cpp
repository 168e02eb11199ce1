#include "lab/commands/automaton_command.hpp"

#include <memory>
#include <vector>

#include "lab/analysis/rule_argument.hpp"
#include "lab/analysis/winner_rules.hpp"
#include "lab/commands/density_lines.hpp"
#include "lab/common/fixed_text.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/common/output_target.hpp"
#include "lab/rendering/space_time_diagram.hpp"

namespace gep::lab {
namespace {

void CheckSettings(const AutomatonOptions& options) {
  const DensitySettings& s = options.settings;
  if (s.cells < kFewestCells || s.cells > kMostCells)
    throw LabError("--cells " + std::to_string(s.cells) + " is outside " + std::to_string(kFewestCells) + ".." +
                   Thousands(kMostCells));
  if (s.cells % 2 == 0)
    throw LabError("--cells " + std::to_string(s.cells) +
                   " is even: a row of an even number of cells can have no majority");
  if (s.rows == 0) throw LabError("--rows must be at least 1");
  if (s.steps < 0) throw LabError("--steps must be at least 1");
  if (!options.diagram) return;
  const std::string& name = *options.diagram;
  if (name != "-" && !name.ends_with(".png"))
    throw LabError("--diagram '" + name + "' does not end in .png: the diagram is written as PNG only");
  if (options.from || options.rules.size() != 1)
    throw LabError("--diagram draws one rule, and " + (options.from
                                                           ? std::string("--from gives the winners of a file")
                                                           : std::to_string(options.rules.size()) + " are given"));
  if (options.densities.empty()) throw LabError("--densities needs at least one density");
  for (const double d : options.densities)
    if (!(d > 0.0 && d < 1.0)) throw LabError("--densities holds " + Fixed(d, 4) + ", outside (0, 1)");
  if (options.scale < 1 || options.scale > kMostScale)
    throw LabError("--scale " + std::to_string(options.scale) + " is outside 1.." + std::to_string(kMostScale));
}

}  // namespace

void MeasureAutomata(const AutomatonOptions& options, const LabConsole& console) {
  if (options.rules.empty() && !options.from)
    throw LabError("no rule to measure: give one or more rules or --from FILE");
  CheckSettings(options);
  std::vector<RuleArgument> rules;
  for (const std::string& text : options.rules) rules.push_back(ReadRuleArgument(text));

  std::vector<OutputPlan> plans;
  if (options.csv) plans.push_back(PlanOutput("--csv", *options.csv));
  if (options.json) plans.push_back(PlanOutput("--json", *options.json));
  if (options.diagram) plans.push_back(PlanOutput("--diagram", *options.diagram));
  std::vector<std::string> inputs;
  if (options.from) inputs.push_back(*options.from);
  CheckSeparate(plans, inputs);

  // Drawn before any output is opened: a diagram too large is refused while
  // nothing is written and nothing measured.
  std::string png;
  if (options.diagram) {
    const DiagramSettings drawn{options.settings.cells, options.settings.StepsAllowed(), options.densities,
                                options.settings.seed, options.scale};
    try {
      png = SpaceTimePng(rules.front().rule, drawn);
    } catch (const LabError& e) {
      throw LabError("--diagram: " + e.text + ": give fewer --cells, --steps or --densities, or a smaller --scale");
    }
  }

  std::uint64_t withoutWinner = 0;
  if (options.from) {
    WinnerRules winners = ReadWinnerRules(*options.from, console.in, *console.err);
    withoutWinner = winners.withoutWinner;
    for (RuleArgument& r : winners.rules) rules.push_back(std::move(r));
  }

  // A file on standard output keeps it to itself; the text moves aside.
  bool fileOnStandardOutput = false;
  for (const OutputPlan& plan : plans) fileOnStandardOutput |= plan.kind == OutputKind::kStandardOutput;
  std::ostream& text = fileOnStandardOutput ? *console.err : *console.out;
  std::vector<std::unique_ptr<OutputTarget>> targets;
  for (const OutputPlan& plan : plans) targets.push_back(std::make_unique<OutputTarget>(plan, *console.out));
  std::size_t next = 0;
  OutputTarget* csv = options.csv ? targets[next++].get() : nullptr;
  OutputTarget* json = options.json ? targets[next++].get() : nullptr;
  OutputTarget* diagram = options.diagram ? targets[next++].get() : nullptr;

  text << DensitySettingsLine(options.settings) << '\n';
  if (withoutWinner > 0)
    text << Thousands(withoutWinner) << (withoutWinner == 1 ? " record" : " records") << " without a winner skipped\n";
  text << std::flush;
  if (csv) csv->Stream() << kDensityCsvHeader << '\n';
  for (const RuleArgument& r : rules) {
    const MeasuredRule measured{r.label, r.rule, MeasureDensity(r.program, r.rule, options.settings)};
    text << MeasuredRuleText(measured) << std::flush;
    if (csv) csv->Stream() << DensityCsvRow(measured, options.settings);
    if (json) json->Stream() << DensityJsonLine(measured, options.settings);
  }
  if (diagram) diagram->Stream() << png;
  for (const auto& target : targets) target->Commit();
}

}  // namespace gep::lab
