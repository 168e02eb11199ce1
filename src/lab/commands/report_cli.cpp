#include <memory>

#include "lab/commands/report_command.hpp"
#include "lab/commands/sub_command.hpp"
#include "lab/commands/summary_design_cli.hpp"

namespace gep::lab {

SubCommand AddReportCommand(CLI::App& app, const LabConsole& console) {
  const auto options = std::make_shared<ReportOptions>();
  CLI::App* report = app.add_subcommand("report", "The study report of one or many sweep files as one HTML page.");
  report->add_option("files", options->inputs, "Sweep files; shards merge by listing them; - is standard input")
      ->required()
      ->type_name("FILE");
  report->add_option("--html", options->html, "Write the report to FILE (- is standard output)")
      ->required()
      ->type_name("FILE");
  const auto design = std::make_shared<DesignFlags>();
  AddDesignOptions(*report, *design);
  return {report, [report, options, design, &console] {
            options->design = DesignGiven(*report, *design);
            WriteStudyReport(*options, console);
            return 0;
          }};
}

}  // namespace gep::lab
