#include <memory>
#include <vector>

#include "lab/commands/jobs_option.hpp"
#include "lab/commands/settings_help.hpp"
#include "lab/commands/sub_command.hpp"
#include "lab/commands/sweep_command.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/running/stop_signals.hpp"

namespace gep::lab {
namespace {

struct SweepArguments {
  std::string seeds, jobs, output;
  std::vector<std::string> shards, sets, varies, designs, variants;
  bool resume = false;
  bool replace = false;
};

}  // namespace

SubCommand AddSweepCommand(CLI::App& app, const LabConsole& console, std::string program) {
  const auto given = std::make_shared<SweepArguments>();
  CLI::App* sweep = app.add_subcommand(
      "sweep",
      "One unattended execution per variant and seed (prompt answered y, no results file); one JSON line each, "
      "variant by variant, each in seed order.");
  sweep->add_option("--seeds", given->seeds, "Seed range A-B, inclusive")->required()->type_name("A-B");
  sweep
      ->add_option("--set", given->sets,
                   "Setting NAME at VALUE in every variant; once per setting (see docs/variants.md)")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  sweep
      ->add_option("--vary", given->varies,
                   "One variant per value of setting NAME; several --vary give their cross product, the first "
                   "varying slowest")
      ->type_name("NAME=V1,V2,...")
      ->allow_extra_args(false);
  sweep
      ->add_option("--variant", given->variants,
                   "One variant, its settings one blank apart ('' or classic: the classic settings); once per "
                   "variant, listed after those of --design; --set applies to each, --vary crosses each")
      ->type_name("'NAME=VALUE ...'")
      ->allow_extra_args(false);
  sweep
      ->add_option("--design", given->designs,
                   "The variants of FILE, one a line as --variant takes them, # to the end of a line a comment")
      ->type_name("FILE")
      ->allow_extra_args(false);
  sweep->add_option("--jobs", given->jobs, "Worker threads (default: the cores this process may use)")->type_name("N");
  sweep
      ->add_option("--output", given->output,
                   "Write to FILE, which appears only once complete; a FIFO or device gets the lines at once; "
                   "- is standard output (the default)")
      ->type_name("FILE");
  sweep
      ->add_option("--shard", given->shards,
                   "Run only the K-th of N slices of the work (K from 1); the output opens with a line naming it")
      ->type_name("K/N")
      ->expected(1)  // shown as taking one; a second is refused below, with a message that says why
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  sweep->add_flag("--resume", given->resume,
                  "Keep every record FILE and the partial files an interrupted sweep left beside it hold; run only the "
                  "missing executions and write them all to FILE; needs --output FILE");
  sweep->add_flag("--replace", given->replace,
                  "Write a new sweep over FILE although it already holds records (refused without it or --resume)");
  sweep->footer(SettingsHelp());
  return {
      sweep, [sweep, given, &console, program = std::move(program)] {
        SweepOptions options;
        options.seeds = ParseSeedRange(given->seeds);
        if (given->shards.size() > 1)
          throw LabError("--shard given " + std::to_string(given->shards.size()) + " times; a sweep runs one shard");
        if (given->shards.size() == 1) options.shard = ParseShard(given->shards.front());
        if (sweep->count("--jobs")) options.jobs = ParseJobs(given->jobs);
        if (sweep->count("--output")) options.output = given->output;
        options.resume = given->resume;
        options.replace = given->replace;
        options.set = given->sets;
        options.vary = given->varies;
        options.designs = given->designs;
        options.variants = given->variants;
        if (!program.empty()) options.program = program;
        const StopSignals signals;
        return Sweep(options, console, signals.Received());
      }};
}

}  // namespace gep::lab
