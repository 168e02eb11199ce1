#include "lab/commands/sweep_command.hpp"

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "lab/common/lab_error.hpp"
#include "lab/common/output_lock.hpp"
#include "lab/common/output_target.hpp"
#include "lab/common/visible_text.hpp"
#include "lab/records/extended_sweep.hpp"
#include "lab/records/record_json.hpp"
#include "lab/records/resume.hpp"
#include "lab/records/shard_header.hpp"
#include "lab/records/sweep_work.hpp"
#include "lab/running/progress.hpp"
#include "lab/running/record_execution.hpp"
#include "lab/running/sweep_scheduler.hpp"
#include "lab/settings/design_file.hpp"
#include "lab/settings/settings_codec.hpp"
#include "lab/settings/variant_line.hpp"
#include "lab/settings/variant_options.hpp"

namespace gep::lab {
namespace {

// Quoted for a POSIX shell when it holds anything a shell would take apart.
std::string ShellWord(const std::string& word) {
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
    return std::isalnum(c) || std::string_view("@%+=:,./_-").find(static_cast<char>(c)) != std::string_view::npos;
  });
  if (plain) return word;
  // A control byte would reach the terminal: the shell's $'...' form spells
  // it with the escapes VisibleText writes, and a paste gives the same word.
  if (TerminalSafeText(word) != word) {
    std::string quoted = "$'";
    for (const char c : VisibleText(word)) quoted += c == '\'' ? std::string("\\'") : std::string(1, c);
    return quoted + "'";
  }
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

// The command that carries on a sweep to a file, as it was given.
std::string ResumeCommand(const SweepOptions& options, const OutputTarget& target) {
  std::string command = ShellWord(options.program) + " sweep --seeds " + RangeText(options.seeds);
  for (const std::string& set : options.set) command += " --set " + ShellWord(set);
  for (const std::string& vary : options.vary) command += " --vary " + ShellWord(vary);
  for (const std::string& design : options.designs) command += " --design " + ShellWord(design);
  for (const std::string& variant : options.variants) command += " --variant " + ShellWord(variant);
  if (options.shard)
    command += " --shard " + std::to_string(options.shard->index) + "/" + std::to_string(options.shard->count);
  command += " --output " + ShellWord(target.Plan().name) + " --resume";
  return options.jobs ? command + " --jobs " + std::to_string(*options.jobs) : command;
}

// Which records the first `emitted` entries are, for a message.
std::string RecordsWritten(const ExtendedSweep& layout, std::uint64_t emitted) {
  const ExtendedSweep::Entry first = layout.At(0);
  const ExtendedSweep::Entry last = layout.At(emitted - 1);
  if (layout.VariantCount() == 1 && std::uint64_t{last.seed} - first.seed == emitted - 1)
    return "the records of seeds " + RangeText({first.seed, last.seed});
  return "the records of the first " + std::to_string(emitted) + ", up to seed " + std::to_string(last.seed) +
         " of variant " + DescribeSettings(*last.variant) + ",";
}

// What the error stream says after a stop: where the finished records are and
// the command that carries on.
void ReportStop(const SweepOptions& options, const SweepWork& work, WorkSlice slice, const ExtendedSweep& layout,
                const OutputTarget& target, std::uint64_t emitted, int signal, std::ostream& err) {
  const std::string jobs = options.jobs ? " --jobs " + std::to_string(*options.jobs) : "";
  std::string where;
  std::vector<std::string> commands;
  if (target.Plan().kind == OutputKind::kReplace) {
    where = "are in " + TerminalSafeText(target.WrittenPath().string());
    commands.push_back(ResumeCommand(options, target));
  } else {
    // Only a sweep to a file resumes, so here the layout is the slice itself.
    where = target.Plan().kind == OutputKind::kStandardOutput ? "went to standard output"
                                                              : "went to " + TerminalSafeText(target.Plan().name);
    const std::string program = ShellWord(options.program) + " sweep --seeds ";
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
  err << "gep-lab: stopped by " << SignalName(signal) << " after " << emitted << " of " << layout.Count()
      << " executions; ";
  if (emitted == 0) err << "none was complete\n";
  else err << RecordsWritten(layout, emitted) << ' ' << where << '\n';
  for (std::size_t i = 0; i < commands.size(); ++i)
    err << "gep-lab: " << (i == 0 ? "to go on: " : "and then: ") << commands[i] << '\n';
  err << std::flush;
}

// After a failure part way, for a sweep to a file: the records written stay
// beside it, and the error says where and how to go on.
int ReportFailure(const SweepOptions& options, const ExtendedSweep& layout, OutputTarget& target, std::uint64_t emitted,
                  const std::string& message, int status, std::ostream& err) {
  err << "gep-lab: error: " << MessageText(message) << '\n';
  if (emitted != 0) {
    target.Keep();
    err << "gep-lab: " << RecordsWritten(layout, emitted) << " are in "
        << TerminalSafeText(target.WrittenPath().string()) << '\n'
        << "gep-lab: to go on: " << ResumeCommand(options, target) << '\n';
  }
  err << std::flush;
  return status;
}

// How many bytes a regular file holds; 0 for anything else.
std::uintmax_t BytesIn(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return 0;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

// The refusal of an output that is not empty, unless it holds records (or a
// shard header) and they are to be resumed: anything else is named by its
// size and first bytes, as a resume would find nothing in it to keep.
std::optional<std::string> RefuseNotEmpty(const OutputPlan& plan, std::uintmax_t size, bool resume) {
  constexpr std::size_t kShown = 40;
  std::string start(256, '\0');
  std::ifstream in(plan.path, std::ios::binary);
  in.read(start.data(), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<std::size_t>(in.gcount()));
  const std::size_t first = start.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && start[first] == '{') {
    if (resume) return std::nullopt;
    return "--output " + plan.name + " already holds records: give --resume to add to them, or --replace to write " +
           "a new sweep over them";
  }
  return "--output " + plan.name + " holds " + std::to_string(size) +
         (size == 1 ? " byte that is not" : " bytes that are not") + " sweep records (it begins '" +
         VisibleText(start.substr(0, kShown)) + (size > kShown ? "...')" : "')") +
         (resume ? ", so --resume would find nothing to keep" : "") +
         ": give --replace to write a sweep over it, or choose another name";
}

// The variants of the design files, then those of --variant, in the order
// given. A design that is also the output is refused before it is read: its
// records would be taken for variants, and the sweep would write over its study.
std::vector<ListedVariant> ListedVariants(const SweepOptions& options) {
  std::vector<ListedVariant> listed;
  if (!options.designs.empty()) {
    const OutputPlan plan = PlanOutput("--output", options.output.value_or("-"));
    for (const std::string& design : options.designs)
      if (plan.identity && IdentityOf(design) == plan.identity)
        throw LabError("--design " + design + " is also --output " + plan.name +
                       ", and the sweep would write its records over the study: give another --output");
  }
  for (const std::string& design : options.designs) {
    std::vector<ListedVariant> lines = ReadDesignFile(design);
    listed.insert(listed.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
  }
  for (const std::string& variant : options.variants) listed.push_back(ReadVariantOption(variant));
  return listed;
}

constexpr const char* kSettingUp = "while the sweep was being set up";

// A signal before the first execution: nothing was written, nothing to resume.
int StoppedBeforeWork(int signal, const std::string& doing, std::ostream& err) {
  err << "gep-lab: stopped by " << SignalName(signal) << " " << doing << ", before any execution; nothing was written\n"
      << std::flush;
  return 128 + signal;
}

}  // namespace

std::string ExecuteAndRecord(const Shape& variant, std::uint32_t seed) {
  return ToJsonLine(RecordExecution(seed, variant));
}

int Sweep(const SweepOptions& options, const LabConsole& console, const std::atomic<int>& stop,
          const ExecuteVariantSeed& execute) {
  // Everything about the variants and the output is settled before the
  // first execution, and a signal ends it at any point: a million variants
  // take a moment to make.
  std::vector<Shape> variants = ExpandVariants(options.set, options.vary, ListedVariants(options), &stop);
  if (stop.load() != 0) return StoppedBeforeWork(stop.load(), kSettingUp, *console.err);
  const SweepWork work(options.seeds, std::move(variants));
  if (stop.load() != 0) return StoppedBeforeWork(stop.load(), kSettingUp, *console.err);
  const OutputPlan plan = PlanOutput("--output", options.output.value_or("-"));
  if (options.resume && options.replace)
    throw LabError("--resume adds to the records of --output and --replace writes over them: give one");
  if (options.resume && plan.kind != OutputKind::kReplace)
    throw LabError("--resume needs --output naming a file, where the interrupted sweep left its records");
  if (plan.kind != OutputKind::kStandardOutput) RefuseLockName(plan.path, plan.name);
  if (const std::uintmax_t size = BytesIn(plan.path);
      plan.kind == OutputKind::kReplace && !options.replace && size != 0)
    if (const auto refusal = RefuseNotEmpty(plan, size, options.resume)) throw LabError(*refusal);
  const WorkSlice slice = options.shard ? ShardSlice(*options.shard, work.Count()) : WorkSlice{0, work.Count()};
  std::optional<OutputLock> lock;
  if (plan.kind == OutputKind::kReplace) lock.emplace(plan.path, plan.name);
  DoneRecords done;
  if (options.resume) {
    try {
      done = FindDoneRecords(plan.path);
    } catch (const LabError& e) {
      throw LabError(e.text + "; a resumed sweep keeps only records that every command reads: mend or remove the " +
                     "line, or give --replace to start the sweep again");
    }
  }
  if (stop.load() != 0) return StoppedBeforeWork(stop.load(), kSettingUp, *console.err);
  const ExtendedSweep layout(work, slice, done);
  if (stop.load() != 0) return StoppedBeforeWork(stop.load(), kSettingUp, *console.err);
  if (options.shard && layout.BeyondWork() != 0)
    throw LabError("--output " + plan.name + " and the files beside it hold " + std::to_string(layout.BeyondWork()) +
                   " records outside shard " + std::to_string(options.shard->index) + "/" +
                   std::to_string(options.shard->count) +
                   ", and a shard file holds its shard alone: resume without --shard, or write the shard elsewhere");
  for (const std::string& warning : TargetWarnings(work.Variants()))
    *console.err << "gep-lab: warning: " << warning << std::endl;
  if (options.resume) {
    *console.err << "gep-lab: resuming: " << layout.DoneOfWork() << " of " << slice.Size() << " records already done";
    if (layout.BeyondWork() != 0)
      *console.err << ", " << layout.BeyondWork() << (layout.BeyondWork() == 1 ? " other record" : " other records")
                   << " kept";
    if (done.skippedLines != 0)
      *console.err << " (" << done.skippedLines
                   << (done.skippedLines == 1 ? " last line without its line end"
                                              : " last lines without their line ends")
                   << " left out)";
    *console.err << std::endl;
  }
  const std::uint64_t total = layout.Count();
  // A FIFO that nobody reads must not hold up a stop, neither here nor later.
  std::optional<OutputTarget> target;
  try {
    target.emplace(plan, *console.out, &stop);
    if (options.shard) target->WriteNow(ShardHeaderLine({options.seeds, work.Variants(), *options.shard}) + '\n');
  } catch (const OutputStopped&) {
    return StoppedBeforeWork(stop.load(), "while nobody read " + plan.name, *console.err);
  }

  const auto executeOrReuse = [&](std::uint64_t index) {
    const ExtendedSweep::Entry entry = layout.At(index);
    return entry.found ? ReadFoundRecord(done, *entry.found) : execute(*entry.variant, entry.seed);
  };
  std::ostream* progress = console.errIsTerminal ? console.err : nullptr;
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t written = 0;
  std::uint64_t emitted = 0;
  try {
    if (total != 0)
      emitted = RunInOrder(
          total, options.jobs.value_or(DefaultJobs()), executeOrReuse,
          [&](const std::string& line) {
            // Each record whole, with its line end, and passed on at once: a reader
            // or an interruption never sees half of one.
            target->WriteNow(line + '\n');
            ++written;
          },
          [&](std::uint64_t finished) {
            if (!progress) return;
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            *progress << '\r' << ProgressLine(finished, total, elapsed.count()) << "\x1b[K" << std::flush;
          },
          &stop);
  } catch (const OutputStopped& e) {
    if (progress) *progress << '\n';
    ReportStop(options, work, slice, layout, *target, written, stop.load(), *console.err);
    if (e.cut) *console.err << "gep-lab: the record after them may stand cut short in " << plan.name << std::endl;
    return 128 + stop.load();
  } catch (const LabError& e) {
    if (progress) *progress << '\n';
    if (plan.kind != OutputKind::kReplace) throw;
    return ReportFailure(options, layout, *target, written, e.what(), kUsageErrorStatus, *console.err);
  } catch (const LabFailure& e) {
    if (progress) *progress << '\n';
    if (plan.kind != OutputKind::kReplace) throw;
    return ReportFailure(options, layout, *target, written, e.what(), kFailureStatus, *console.err);
  }
  if (progress && total != 0) *progress << '\n' << std::flush;
  if (emitted < total) {
    target->Flush();
    target->Keep();
    ReportStop(options, work, slice, layout, *target, emitted, stop.load(), *console.err);
    return 128 + stop.load();
  }
  try {
    if (written != 0) target->Keep();  // should the rename fail
    target->Commit();
  } catch (const LabError& e) {
    if (plan.kind != OutputKind::kReplace) throw;
    return ReportFailure(options, layout, *target, written, e.what(), kUsageErrorStatus, *console.err);
  }
  // Every record of the leftovers now stands in the output itself.
  for (const auto& source : done.sources) {
    std::error_code ignored;
    if (source != plan.path) std::filesystem::remove(source, ignored);
  }
  return 0;
}

}  // namespace gep::lab
