#include <memory>
#include <vector>

#include "lab/commands/sub_command.hpp"
#include "lab/commands/summary_command.hpp"
#include "lab/commands/summary_design_cli.hpp"

namespace gep::lab {

SubCommand AddSummaryCommand(CLI::App& app, const LabConsole& console) {
  const auto options = std::make_shared<SummaryOptions>();
  const auto svg = std::make_shared<std::string>();
  const auto csv = std::make_shared<std::string>();
  CLI::App* summary = app.add_subcommand(
      "summary", "Success-rate figures of one or many sweep files; optionally the per-generation table and chart.");
  summary->add_option("files", options->inputs, "Sweep files; shards merge by listing them; - is standard input")
      ->required()
      ->type_name("FILE");
  summary->add_option("--svg", *svg, "Write the convergence chart to FILE (- is standard output)")->type_name("FILE");
  summary
      ->add_option("--csv", *csv,
                   "Write the per-generation table to FILE, and with variants STEM-variants.csv and "
                   "STEM-comparisons.csv beside it (- is standard output)")
      ->type_name("FILE");
  const auto design = std::make_shared<DesignFlags>();
  AddDesignOptions(*summary, *design);
  return {summary, [summary, options, svg, csv, design, &console] {
            if (summary->count("--svg")) options->svg = *svg;
            if (summary->count("--csv")) options->csv = *csv;
            options->design = DesignGiven(*summary, *design);
            SummariseFiles(*options, console);
            return 0;
          }};
}

}  // namespace gep::lab
