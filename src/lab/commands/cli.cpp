#include "lab/commands/cli.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <new>

#include "lab/records/compare.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/common/lab_version.hpp"
#include "lab/running/replay.hpp"
#include "lab/settings/shard.hpp"
#include "lab/commands/report_command.hpp"
#include "lab/running/stop_signals.hpp"
#include "lab/commands/summary_command.hpp"
#include "lab/commands/sweep_command.hpp"
#include "lab/running/sweep_scheduler.hpp"
#include "lab/settings/variant_options.hpp"

namespace gep::lab {
namespace {

int Fail(const LabConsole& console, std::string message, int status = kUsageErrorStatus) {
  std::replace(message.begin(), message.end(), '\n', ' ');
  *console.err << "gep-lab: error: " << message << std::endl;
  return status;
}

// Whatever the command printed must have arrived: a closed or broken standard
// output is an error, not a quiet success.
int CheckedStandardOutput(const LabConsole& console, int status) {
  errno = 0;
  console.out->flush();
  if (*console.out) return status;
  return Fail(console, std::string("cannot write to standard output") + (errno != 0 ? ": " + std::string(std::strerror(errno)) : ""));
}

constexpr unsigned kMaxJobs = 1024;

unsigned ParseJobs(const std::string& text) {
  unsigned jobs = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty() || text.front() == '+')
    throw LabError("--jobs '" + text + "' is not a whole number");
  if (jobs == 0) throw LabError("--jobs must be at least 1");
  if (jobs > kMaxJobs) throw LabError("--jobs must be at most " + std::to_string(kMaxJobs));
  return jobs;
}

char ParseAnswer(const std::string& text) {
  if (text == "y" || text == "Y" || text == "n" || text == "N") return text.front();
  throw LabError("--answer must be y or n, not '" + text + "'");
}

std::string ParseResultsName(const std::string& text) {
  // gep reads the name as one word; anything else could not be typed to it.
  if (text.empty() || std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }))
    throw LabError("--results must be one word without blanks, as gep reads it");
  return text;
}

int RunCommand(int argc, const char* const* argv, const LabConsole& console);

}  // namespace

std::string VersionLine() { return "gep-lab " + BuildVersion(); }

int RunLab(int argc, const char* const* argv, const LabConsole& console) {
  try {
    return CheckedStandardOutput(console, RunCommand(argc, argv, console));
  } catch (const LabError& e) {
    return Fail(console, e.what());
  } catch (const LabFailure& e) {
    return Fail(console, e.what(), kFailureStatus);
  } catch (const std::bad_alloc&) {
    return Fail(console, "out of memory", kFailureStatus);
  } catch (const std::exception& e) {
    return Fail(console, std::string("internal error: ") + e.what(), kFailureStatus);
  }
}

namespace {

int RunCommand(int argc, const char* const* argv, const LabConsole& console) {
  CLI::App app{"Replays, sweeps and summarises executions of the gep experiment.", "gep-lab"};
  app.set_version_flag("--version", VersionLine());
  app.require_subcommand(1);

  std::string seed, seeds, jobs, answer, results;
  std::string output, svg, csv;
  std::vector<std::string> inputs;
  std::vector<std::string> compared;
  std::vector<std::string> shards;
  std::vector<std::string> sets, varies;
  bool resume = false;

  CLI::App* replay = app.add_subcommand(
      "replay",
      "Replay the execution gep performs when the clock reads SEED: same dialogue, results file and exit status; "
      "with --set, the execution of that seed in a variant.");
  replay->add_option("--seed", seed, "Seed, 0..4294967295 (the clock in seconds)")->required()->type_name("SEED");
  replay->add_option("--results", results, "Answer the file-name question with FILE")->type_name("FILE");
  replay->add_option("--answer", answer, "Answer the solution prompt with y or n")->type_name("y|n");
  replay->add_option("--set", sets, "Run the variant with setting NAME at VALUE; once per setting")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  // Taken, out of the help, only to be refused with a message that says why.
  replay->add_option("--vary", varies)->allow_extra_args(false)->group("");

  CLI::App* sweep = app.add_subcommand(
      "sweep",
      "One unattended execution per variant and seed (prompt answered y, no results file); one JSON line each, "
      "variant by variant, each in seed order.");
  sweep->add_option("--seeds", seeds, "Seed range A-B, inclusive")->required()->type_name("A-B");
  sweep->add_option("--set", sets, "Setting NAME at VALUE in every variant; once per setting (see docs/variants.md)")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  sweep->add_option("--vary", varies,
                    "One variant per value of setting NAME; several --vary give their cross product, the first "
                    "varying slowest")
      ->type_name("NAME=V1,V2,...")
      ->allow_extra_args(false);
  sweep->add_option("--jobs", jobs, "Worker threads (default: the cores this process may use)")->type_name("N");
  sweep->add_option("--output", output,
                    "Write to FILE, which appears only once complete; a FIFO or device gets the lines at once; "
                    "- is standard output (the default)")
      ->type_name("FILE");
  sweep->add_option("--shard", shards,
                    "Run only the K-th of N slices of the work (K from 1); the output opens with a line naming it")
      ->type_name("K/N");
  sweep->add_flag("--resume", resume,
                  "Take the records an interrupted sweep of the same seeds and variants left in FILE and beside it; "
                  "run only the rest");

  CLI::App* summary = app.add_subcommand(
      "summary", "Success-rate figures of one or many sweep files; optionally the per-generation table and chart.");
  summary->add_option("files", inputs, "Sweep files; shards merge by listing them; - is standard input")
      ->required()
      ->type_name("FILE");
  summary->add_option("--svg", svg, "Write the convergence chart to FILE (- is standard output)")->type_name("FILE");
  summary->add_option("--csv", csv, "Write the per-generation table to FILE, and with variants STEM-variants.csv and STEM-comparisons.csv beside it (- is standard output)")->type_name("FILE");

  CLI::App* compare = app.add_subcommand(
      "compare", "Whether two sweep files hold the same records, times and versions aside: status 0 if so, 1 if not.");
  std::vector<std::string> comparedTo;
  compare->add_option("files", compared, "Two sweep files, or with --to the files of one side; - is standard input")
      ->required()
      ->type_name("FILE");
  compare->add_option("--to", comparedTo, "The files of the other side; each side's files are read joined, as shards")
      ->type_name("FILE");

  ReportOptions report;
  CLI::App* reportCommand = app.add_subcommand("report", "The study report of one or many sweep files as one HTML page.");
  reportCommand->add_option("files", report.inputs, "Sweep files; shards merge by listing them; - is standard input")
      ->required()
      ->type_name("FILE");
  reportCommand->add_option("--html", report.html, "Write the report to FILE (- is standard output)")
      ->required()
      ->type_name("FILE");

  // CLI11 would call an unknown command a missing one.
  const auto known = [&](const std::string& name) {
    const auto commands = app.get_subcommands([](const CLI::App*) { return true; });
    return std::any_of(commands.begin(), commands.end(), [&](const CLI::App* c) { return c->get_name() == name; });
  };
  if (argc > 1 && argv[1][0] != '-' && !known(argv[1]))
    return Fail(console, std::string("unknown command '") + argv[1] + "': expected replay, sweep, summary, compare or report");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e, *console.out, *console.err);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e, *console.out, *console.err);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e, *console.out, *console.err);
  } catch (const CLI::ParseError& e) {
    return Fail(console, std::string(e.what()) + " (see --help)");
  }

  if (replay->parsed()) {
    ReplayOptions options;
    options.seed = ParseSeed(seed);
    if (replay->count("--results")) options.resultsFile = ParseResultsName(results);
    if (replay->count("--answer")) options.answer = ParseAnswer(answer);
    if (!varies.empty())
      throw LabError("replay runs one variant, so it takes no --vary (--vary " + varies.front() +
                     "); give each setting with --set NAME=VALUE");
    options.settings = ExpandVariants(sets, {}).front();
    return Replay(options, *console.in, *console.out, *console.err);
  }
  if (sweep->parsed()) {
    SweepOptions options;
    options.seeds = ParseSeedRange(seeds);
    if (shards.size() > 1) throw LabError("--shard given " + std::to_string(shards.size()) + " times; a sweep runs one shard");
    if (shards.size() == 1) options.shard = ParseShard(shards.front());
    if (sweep->count("--jobs")) options.jobs = ParseJobs(jobs);
    if (sweep->count("--output")) options.output = output;
    options.resume = resume;
    options.set = sets;
    options.vary = varies;
    if (argc > 0) options.program = argv[0];
    const StopSignals signals;
    return Sweep(options, console, signals.Received());
  }
  if (compare->parsed()) {
    if (comparedTo.empty() && compared.size() != 2)
      throw LabError("compare takes two files, or the files of one side and --to the files of the other");
    const Comparison comparison = comparedTo.empty() ? CompareSweepFiles(compared[0], compared[1], *console.in)
                                                     : CompareSweepSets(compared, comparedTo, *console.in);
    *console.out << comparison.verdict << '\n';
    return comparison.same ? 0 : 1;
  }
  if (reportCommand->parsed()) {
    WriteStudyReport(report, console);
    return 0;
  }
  SummaryOptions options;
  options.inputs = inputs;
  if (summary->count("--svg")) options.svg = svg;
  if (summary->count("--csv")) options.csv = csv;
  SummariseFiles(options, console);
  return 0;
}

}  // namespace
}  // namespace gep::lab
