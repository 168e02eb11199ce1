/*
 * Runs a sweep of one execution per seed in the work range, writing each record as one line in
 * seed order. Sharding, resuming from an earlier output, live progress and an orderly stop on a
 * signal are optional. Sweep first settles the output plan and the records already done, and
 * writes the shard header. It then hands the seeds to RunInSeedOrder with callbacks that reuse a
 * done record or execute the seed, write each line at once, and redraw progress. After a stop it
 * keeps the partial output and prints the command that carries on. After completion it commits the
 * output and removes the other files the reused records came from.
 */
#include "lab/sweep_command.hpp"

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string_view>
#include <system_error>

#include "lab/lab_error.hpp"
#include "lab/output_target.hpp"
#include "lab/progress.hpp"
#include "lab/record_execution.hpp"
#include "lab/record_json.hpp"
#include "lab/resume.hpp"
#include "lab/shard_header.hpp"

namespace gep::lab {
namespace {

// Quoted for a POSIX shell when it holds anything a shell would take apart.
std::string ShellWord(const std::string& word) {
  // An empty word is not plain, so it comes out as ''.
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
    return std::isalnum(c) || std::string_view("@%+=:,./_-").find(static_cast<char>(c)) != std::string_view::npos;
  });
  if (plain) return word;
  std::string quoted = "'";
  // Inside single quotes only the quote itself is special, so each quote is closed, escaped and
  // reopened: it's becomes 'it'\''s'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A one-seed range prints as a single number: 7-7 gives 7.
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

// What the error stream says after a stop: where the finished records are and
// the command that carries on.
void ReportStop(const SweepOptions& options, SeedRange seeds, const OutputTarget& target, std::uint64_t emitted,
                int signal, std::ostream& err) {
  std::string where;
  std::string command = ShellWord(options.program) + " sweep --seeds ";
  // A replaced file can be resumed in place, so its command repeats the whole range and shard with
  // --resume. Any other output cannot be resumed, so its command starts at the first seed not yet
  // emitted.
  if (target.Plan().kind == OutputKind::kReplace) {
    where = "are in " + target.WrittenPath().string();
    command += RangeText(options.seeds);
    if (options.shard)
      command += " --shard " + std::to_string(options.shard->index) + "/" + std::to_string(options.shard->count);
    command += " --output " + ShellWord(target.Plan().name) + " --resume";
  } else {
    where = target.Plan().kind == OutputKind::kStandardOutput ? "went to standard output"
                                                               : "went to " + target.Plan().name;
    // `seeds` is the work slice, so after seeds 1-100 stop at 30 emitted, this gives 31-100. For a
    // shard this stays inside its slice, and no --shard is repeated.
    command += RangeText({seeds.At(emitted), seeds.last});
    if (options.output) command += " --output " + ShellWord(*options.output);
  }
  if (options.jobs) command += " --jobs " + std::to_string(*options.jobs);
  err << "gep-lab: stopped by " << SignalName(signal) << " after " << emitted << " of " << seeds.Count()
      << " executions; ";
  if (emitted == 0)
    err << "none was complete\n";
  else
    err << "the records of seeds " << RangeText({seeds.first, seeds.At(emitted - 1)}) << ' ' << where << '\n';
  err << "gep-lab: to go on: " << command << std::endl;
}

// The seeds the shard runs: a slice of the work, which is one variant's seeds
// for now. None when the shard's slice is empty.
std::optional<SeedRange> WorkOf(const SweepOptions& options) {
  if (!options.shard) return options.seeds;
  const WorkSlice slice = ShardSlice(*options.shard, options.seeds.Count());
  if (slice.Size() == 0) return std::nullopt;
  // slice.end is exclusive: over seeds 1-40, a slice of 10 to 20 gives seeds 11-20.
  return SeedRange{options.seeds.At(slice.begin), options.seeds.At(slice.end - 1)};
}

}  // namespace

std::string ExecuteAndRecord(std::uint32_t seed) { return ToJsonLine(RecordExecution(seed)); }

int Sweep(const SweepOptions& options, const LabConsole& console, const std::atomic<int>& stop,
          const ExecuteSeed& execute) {
  // Everything about the output is settled before the first execution.
  const OutputPlan plan = PlanOutput("--output", options.output.value_or("-"));
  // A resume reads the earlier records back from a named file, so standard output or any output
  // that is not replaced is refused before any work.
  if (options.resume && plan.kind != OutputKind::kReplace)
    throw LabError("--resume needs --output naming a file, where the interrupted sweep left its records");
  const std::optional<SeedRange> work = WorkOf(options);
  const std::uint64_t total = work ? work->Count() : 0;
  DoneRecords done;
  if (options.resume) {
    // With an empty slice nothing is looked up, and the message reports 0 of 0.
    if (work) done = FindDoneRecords(plan.path, *work);
    *console.err << "gep-lab: resuming: " << done.records.size() << " of " << total
                 << " records already done";
    if (done.skippedLines != 0) *console.err << " (" << done.skippedLines << " incomplete or invalid lines left out)";
    *console.err << std::endl;
  }
  OutputTarget target(plan, *console.out);
  // The header is written even for an empty slice, so every shard's output carries one and a
  // ShardSet can count it.
  if (options.shard) target.WriteNow(ShardHeaderLine({options.seeds, *options.shard}) + '\n');
  if (!work) {
    target.Commit();
    return 0;
  }

  // A seed already done is read back from the earlier output instead of executed. RunInSeedOrder
  // still walks every seed, so the order of the lines holds.
  const auto executeOrReuse = [&](std::uint32_t seed) {
    if (const auto found = done.records.find(seed); found != done.records.end())
      return ReadFoundRecord(done, found->second);
    return execute(seed);
  };
  // Progress is drawn only on a terminal: '\r' returns to the line start and ESC[K clears what a
  // longer earlier line left behind.
  std::ostream* progress = console.errIsTerminal ? console.err : nullptr;
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t emitted = RunInSeedOrder(
      *work, options.jobs.value_or(DefaultJobs()), executeOrReuse,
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
  // Fewer lines than the total means the stop ended the run early. The partial output is flushed
  // and kept rather than committed.
  if (emitted < total) {
    target.Flush();
    target.Keep();
    ReportStop(options, *work, target, emitted, stop.load(), *console.err);
    // Follows the shell convention of 128 plus the signal number, so SIGINT gives 130.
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
