#include "lab/commands/summary_design_cli.hpp"

namespace gep::lab {

void AddDesignOptions(CLI::App& command, DesignFlags& flags) {
  command
      .add_option("--group-by", flags.groupBy,
                  "Compare the variants within groups of one value of SETTING, each with its own baseline")
      ->type_name("SETTING");
  command
      .add_option("--baseline", flags.baseline,
                  "The baseline of each group: its variant of these values, e.g. 'genes=1 population=100'")
      ->type_name("'NAME=VALUE ...'");
  command
      .add_option("--reference", flags.reference,
                  "Outside figures to show beside the variants of their target (CSV; - is standard input)")
      ->type_name("FILE");
}

DesignOptions DesignGiven(const CLI::App& command, const DesignFlags& flags) {
  DesignOptions options;
  if (command.count("--group-by")) options.groupBy = flags.groupBy;
  if (command.count("--baseline")) options.baseline = flags.baseline;
  if (command.count("--reference")) options.reference = flags.reference;
  return options;
}

}  // namespace gep::lab
