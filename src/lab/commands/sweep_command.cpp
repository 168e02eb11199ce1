#include "lab/commands/sweep_command.hpp"

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string_view>
#include <system_error>
#include <vector>

#include "lab/common/lab_error.hpp"
#include "lab/common/output_target.hpp"
#include "lab/running/progress.hpp"
#include "lab/running/record_execution.hpp"
#include "lab/records/record_json.hpp"
#include "lab/records/resume.hpp"
#include "lab/records/shard_header.hpp"
#include "lab/running/sweep_scheduler.hpp"
#include "lab/records/sweep_work.hpp"
#include "lab/settings/settings_codec.hpp"
#include "lab/settings/variant_options.hpp"

namespace gep::lab {
namespace {

// Quoted for a POSIX shell when it holds anything a shell would take apart.
std::string ShellWord(const std::string& word) {
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
    return std::isalnum(c) || std::string_view("@%+=:,./_-").find(static_cast<char>(c)) != std::string_view::npos;
  });
  if (plain) return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string RangeText(SeedRange range) {
  return range.first == range.last ? std::to_string(range.first)
                                   : std::to_string(range.first) + "-" + std::to_string(range.last);
}

std::string SignalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(signal);
  }
}

// A variant as the --set options that give it: "" for the classic one.
std::string SetOptionsOf(const Shape& variant) {
  std::string options;
  for (const std::string& assignment : ChangedAssignments(variant)) options += " --set " + ShellWord(assignment);
  return options;
}

// What the error stream says after a stop: where the finished records are and
// the command that carries on.
void ReportStop(const SweepOptions& options, const SweepWork& work, WorkSlice slice, const OutputTarget& target,
                std::uint64_t emitted, int signal, std::ostream& err) {
  const std::string program = ShellWord(options.program) + " sweep --seeds ";
  const std::string jobs = options.jobs ? " --jobs " + std::to_string(*options.jobs) : "";
  std::string where;
  std::vector<std::string> commands;
  if (target.Plan().kind == OutputKind::kReplace) {
    where = "are in " + target.WrittenPath().string();
    std::string command = program + RangeText(options.seeds);
    for (const std::string& set : options.set) command += " --set " + ShellWord(set);
    for (const std::string& vary : options.vary) command += " --vary " + ShellWord(vary);
    if (options.shard)
      command += " --shard " + std::to_string(options.shard->index) + "/" + std::to_string(options.shard->count);
    commands.push_back(command + " --output " + ShellWord(target.Plan().name) + " --resume" + jobs);
  } else {
    where = target.Plan().kind == OutputKind::kStandardOutput ? "went to standard output"
                                                               : "went to " + target.Plan().name;
    const std::string output = options.output ? " --output " + ShellWord(*options.output) : "";
    // What is left is one run of seeds per variant: one command each.
    for (std::uint64_t item = slice.begin + emitted; item < slice.end;) {
      const std::size_t variant = work.VariantIndexAt(item);
      const std::uint64_t last = std::min<std::uint64_t>(slice.end, (variant + 1) * work.Seeds().Count()) - 1;
      commands.push_back(program + RangeText({work.SeedAt(item), work.SeedAt(last)}) +
                         SetOptionsOf(work.Variants()[variant]) + output + jobs);
      item = last + 1;
    }
  }
  err << "gep-lab: stopped by " << SignalName(signal) << " after " << emitted << " of " << slice.Size()
      << " executions; ";
  if (emitted == 0)
    err << "none was complete\n";
  else if (work.Variants().size() == 1)
    err << "the records of seeds " << RangeText({work.SeedAt(slice.begin), work.SeedAt(slice.begin + emitted - 1)})
        << ' ' << where << '\n';
  else
    err << "the records of the first " << emitted << ", up to seed " << work.SeedAt(slice.begin + emitted - 1)
        << " of variant " << DescribeSettings(work.VariantAt(slice.begin + emitted - 1)) << ", " << where << '\n';
  for (std::size_t i = 0; i < commands.size(); ++i)
    err << "gep-lab: " << (i == 0 ? "to go on: " : "and then: ") << commands[i] << '\n';
  err << std::flush;
}

}  // namespace

std::string ExecuteAndRecord(const Shape& variant, std::uint32_t seed) {
  return ToJsonLine(RecordExecution(seed, variant));
}

int Sweep(const SweepOptions& options, const LabConsole& console, const std::atomic<int>& stop,
          const ExecuteVariantSeed& execute) {
  // Everything about the variants and the output is settled before the first execution.
  const SweepWork work(options.seeds, ExpandVariants(options.set, options.vary));
  const OutputPlan plan = PlanOutput("--output", options.output.value_or("-"));
  if (options.resume && plan.kind != OutputKind::kReplace)
    throw LabError("--resume needs --output naming a file, where the interrupted sweep left its records");
  const WorkSlice slice = options.shard ? ShardSlice(*options.shard, work.Count()) : WorkSlice{0, work.Count()};
  const std::uint64_t total = slice.Size();
  DoneRecords done;
  if (options.resume) {
    if (total != 0) done = FindDoneRecords(plan.path, work, slice);
    *console.err << "gep-lab: resuming: " << done.records.size() << " of " << total
                 << " records already done";
    if (done.skippedLines != 0) *console.err << " (" << done.skippedLines << " incomplete or invalid lines left out)";
    *console.err << std::endl;
  }
  OutputTarget target(plan, *console.out);
  if (options.shard) target.WriteNow(ShardHeaderLine({options.seeds, work.Variants(), *options.shard}) + '\n');
  if (total == 0) {
    target.Commit();
    return 0;
  }

  const auto executeOrReuse = [&](std::uint64_t index) {
    const std::uint64_t item = slice.begin + index;
    if (const auto found = done.records.find(item); found != done.records.end())
      return ReadFoundRecord(done, found->second);
    return execute(work.VariantAt(item), work.SeedAt(item));
  };
  std::ostream* progress = console.errIsTerminal ? console.err : nullptr;
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t emitted = RunInOrder(
      total, options.jobs.value_or(DefaultJobs()), executeOrReuse,
      [&](const std::string& line) {
        // Each record whole, with its line end, and passed on at once: a reader
        // or an interruption never sees half of one.
        target.WriteNow(line + '\n');
      },
      [&](std::uint64_t finished) {
        if (!progress) return;
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        *progress << '\r' << ProgressLine(finished, total, elapsed.count()) << "\x1b[K" << std::flush;
      },
      &stop);
  if (progress) *progress << '\n' << std::flush;
  if (emitted < total) {
    target.Flush();
    target.Keep();
    ReportStop(options, work, slice, target, emitted, stop.load(), *console.err);
    return 128 + stop.load();
  }
  target.Commit();
  // The records of the leftovers now stand in the output itself.
  for (const auto& source : done.sources) {
    std::error_code ignored;
    if (source != plan.path) std::filesystem::remove(source, ignored);
  }
  return 0;
}

}  // namespace gep::lab
