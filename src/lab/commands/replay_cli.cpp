#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "lab/commands/settings_help.hpp"
#include "lab/commands/sub_command.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/common/visible_text.hpp"
#include "lab/running/replay.hpp"
#include "lab/settings/seed_range.hpp"
#include "lab/settings/settings_codec.hpp"
#include "lab/settings/variant_options.hpp"

namespace gep::lab {
namespace {

struct ReplayArguments {
  std::string seed, answer, results;
  std::vector<std::string> sets, varies;
};

char ParseAnswer(const std::string& text) {
  if (text == "y" || text == "Y" || text == "n" || text == "N") return text.front();
  throw LabError("--answer must be y or n, not '" + text + "'");
}

std::string ParseResultsName(const std::string& text) {
  // gep reads the name as one word; anything else could not be typed to it.
  if (text.empty() || std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }))
    throw LabError("--results must be one word without blanks, as gep reads it");
  // The replayed dialogue echoes the name as gep does, raw: a control byte in
  // it would reach the terminal.
  if (TerminalSafeText(text) != text)
    throw LabError("--results " + text + " holds a byte a terminal would act on, and the replayed dialogue echoes it");
  return text;
}

}  // namespace

SubCommand AddReplayCommand(CLI::App& app, const LabConsole& console) {
  const auto given = std::make_shared<ReplayArguments>();
  CLI::App* replay = app.add_subcommand(
      "replay",
      "Replay the execution gep performs when the clock reads SEED: same dialogue, results file and exit status; "
      "with --set, the execution of that seed in a variant.");
  replay->add_option("--seed", given->seed, "Seed, 0..4294967295 (the clock in seconds)")
      ->required()
      ->type_name("SEED");
  replay->add_option("--results", given->results, "Answer the file-name question with FILE")->type_name("FILE");
  replay->add_option("--answer", given->answer, "Answer the solution prompt with y or n")->type_name("y|n");
  replay->add_option("--set", given->sets, "Run the variant with setting NAME at VALUE; once per setting")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  // Taken, out of the help, only to be refused with a message that says why.
  replay->add_option("--vary", given->varies)->allow_extra_args(false)->group("");
  replay->footer(SettingsHelp());
  return {replay, [replay, given, &console] {
            ReplayOptions options;
            options.seed = ParseSeed(given->seed);
            if (replay->count("--results")) options.resultsFile = ParseResultsName(given->results);
            if (replay->count("--answer")) options.answer = ParseAnswer(given->answer);
            if (!given->varies.empty())
              throw LabError("replay runs one variant, so it takes no --vary (--vary " + given->varies.front() +
                             "); give each setting with --set NAME=VALUE");
            options.settings = ExpandVariants(given->sets, {}).front();
            for (const std::string& warning : TargetWarnings(std::span(&options.settings, 1)))
              *console.err << "gep-lab: warning: " << warning << std::endl;
            return Replay(options, *console.in, *console.out, *console.err);
          }};
}

}  // namespace gep::lab
