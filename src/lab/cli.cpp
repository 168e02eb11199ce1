#include "lab/cli.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>

#include "lab/lab_error.hpp"
#include "lab/replay.hpp"
#include "lab/report_command.hpp"
#include "lab/summary_command.hpp"
#include "lab/sweep_command.hpp"
#include "lab/sweep_scheduler.hpp"

namespace gep::lab {
namespace {

int Fail(const LabConsole& console, std::string message) {
  std::replace(message.begin(), message.end(), '\n', ' ');
  *console.err << "gep-lab: error: " << message << std::endl;
  return kUsageErrorStatus;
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

}  // namespace

int RunLab(int argc, const char* const* argv, const LabConsole& console) {
  CLI::App app{"Replays, sweeps and summarises executions of the gep experiment.", "gep-lab"};
  app.set_version_flag("--version", std::string(kLabVersion));
  app.require_subcommand(1);

  std::string seed, seeds, jobs, answer, results;
  std::string output, svg, csv;
  std::vector<std::string> inputs;

  CLI::App* replay = app.add_subcommand(
      "replay", "Replay the execution gep performs when the clock reads SEED: same dialogue, results file and exit status.");
  replay->add_option("--seed", seed, "Seed, 0..4294967295 (the clock in seconds)")->required()->type_name("SEED");
  replay->add_option("--results", results, "Answer the file-name question with FILE")->type_name("FILE");
  replay->add_option("--answer", answer, "Answer the solution prompt with y or n")->type_name("y|n");

  CLI::App* sweep = app.add_subcommand(
      "sweep", "One unattended execution per seed (prompt answered y, no results file); one JSON line each, in seed order.");
  sweep->add_option("--seeds", seeds, "Seed range A-B, inclusive")->required()->type_name("A-B");
  sweep->add_option("--jobs", jobs, "Worker threads (default: every core)")->type_name("N");
  sweep->add_option("--output", output, "Write to FILE, which appears only once complete (default: standard output)")
      ->type_name("FILE");

  CLI::App* summary = app.add_subcommand(
      "summary", "Success-rate figures of one or many sweep files; optionally the per-generation table and chart.");
  summary->add_option("files", inputs, "Sweep files; shards merge by listing them")->required()->type_name("FILE");
  summary->add_option("--svg", svg, "Write the convergence chart to FILE")->type_name("FILE");
  summary->add_option("--csv", csv, "Write the per-generation table to FILE")->type_name("FILE");

  ReportOptions report;
  CLI::App* reportCommand = app.add_subcommand("report", "The study report of one or many sweep files as one HTML page.");
  reportCommand->add_option("files", report.inputs, "Sweep files; shards merge by listing them")->required()->type_name("FILE");
  reportCommand->add_option("--html", report.html, "Write the report to FILE")->required()->type_name("FILE");

  // CLI11 would call an unknown command a missing one.
  const auto known = [&](const std::string& name) {
    const auto commands = app.get_subcommands([](const CLI::App*) { return true; });
    return std::any_of(commands.begin(), commands.end(), [&](const CLI::App* c) { return c->get_name() == name; });
  };
  if (argc > 1 && argv[1][0] != '-' && !known(argv[1]))
    return Fail(console, std::string("unknown command '") + argv[1] + "': expected replay, sweep, summary or report");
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

  try {
    if (replay->parsed()) {
      ReplayOptions options;
      options.seed = ParseSeed(seed);
      if (replay->count("--results")) options.resultsFile = ParseResultsName(results);
      if (replay->count("--answer")) options.answer = ParseAnswer(answer);
      return Replay(options, *console.in, *console.out, *console.err);
    }
    if (sweep->parsed()) {
      SweepOptions options;
      options.seeds = ParseSeedRange(seeds);
      options.jobs = sweep->count("--jobs") ? ParseJobs(jobs) : DefaultJobs();
      if (sweep->count("--output")) options.output = output;
      Sweep(options, *console.out, console.errIsTerminal ? console.err : nullptr);
      return 0;
    }
    if (reportCommand->parsed()) {
      WriteStudyReport(report);
      return 0;
    }
    SummaryOptions options;
    options.inputs = inputs;
    if (summary->count("--svg")) options.svg = svg;
    if (summary->count("--csv")) options.csv = csv;
    SummariseFiles(options, *console.out);
    return 0;
  } catch (const LabError& e) {
    return Fail(console, e.what());
  }
}

}  // namespace gep::lab
