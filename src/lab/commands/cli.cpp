#include "lab/commands/cli.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

#include "lab/commands/sub_command.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/common/lab_version.hpp"
#include "lab/common/visible_text.hpp"

namespace gep::lab {
namespace {

// Every error line passes here: a value echoed from the command line comes
// out escaped and shortened like the file text quoted beside it.
int Fail(const LabConsole& console, std::string_view message, int status = kUsageErrorStatus) {
  *console.err << "gep-lab: error: " << MessageText(message) << std::endl;
  return status;
}

// Whatever the command printed must have arrived: a closed or broken standard
// output is an error, not a quiet success.
int CheckedStandardOutput(const LabConsole& console, int status) {
  errno = 0;
  console.out->flush();
  if (*console.out) return status;
  return Fail(console, std::string("cannot write to standard output") +
                           (errno != 0 ? ": " + std::string(std::strerror(errno)) : ""));
}

int RunCommand(int argc, const char* const* argv, const LabConsole& console);

}  // namespace

std::string VersionLine() { return "gep-lab " + BuildVersion(); }

int RunLab(int argc, const char* const* argv, const LabConsole& console) {
  try {
    return CheckedStandardOutput(console, RunCommand(argc, argv, console));
  } catch (const LabError& e) {
    return Fail(console, e.text);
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
  const std::array<SubCommand, 6> commands = {
      AddReplayCommand(app, console),  AddSweepCommand(app, console, argc > 0 ? argv[0] : ""),
      AddSummaryCommand(app, console), AddCompareCommand(app, console),
      AddReportCommand(app, console),  AddAutomatonCommand(app, console)};

  // CLI11 would call an unknown command a missing one.
  const auto known = [&](const std::string& name) {
    return std::any_of(commands.begin(), commands.end(),
                       [&](const SubCommand& c) { return c.app->get_name() == name; });
  };
  if (argc > 1 && argv[1][0] != '-' && !known(argv[1]))
    return Fail(console, std::string("unknown command '") + argv[1] +
                             "': expected replay, sweep, summary, compare, report or automaton");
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
  const auto parsed =
      std::find_if(commands.begin(), commands.end(), [](const SubCommand& c) { return c.app->parsed(); });
  return parsed->run();
}

}  // namespace
}  // namespace gep::lab
