#include "lab/sweep_command.hpp"

#include <chrono>
#include <memory>

#include "lab/lab_error.hpp"
#include "lab/pending_file.hpp"
#include "lab/progress.hpp"
#include "lab/record_execution.hpp"
#include "lab/record_json.hpp"
#include "lab/sweep_scheduler.hpp"

namespace gep::lab {

void Sweep(const SweepOptions& options, std::ostream& out, std::ostream* progress) {
  // Opened first, so that an unwritable output costs no executions.
  std::unique_ptr<PendingFile> file;
  if (options.output) file = std::make_unique<PendingFile>(*options.output);
  std::ostream& sink = file ? file->Stream() : out;

  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t total = options.seeds.Count();
  RunInSeedOrder(
      options.seeds, options.jobs, [](std::uint32_t seed) { return ToJsonLine(RecordExecution(seed)); },
      [&](const std::string& line) {
        sink << line << '\n';
        if (!sink) throw LabError(options.output ? "cannot write " + *options.output + ": a write failed"
                                                 : std::string("cannot write to standard output"));
      },
      [&](std::uint64_t done) {
        if (!progress) return;
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        *progress << '\r' << ProgressLine(done, total, elapsed.count()) << "\x1b[K" << std::flush;
      });
  if (progress) *progress << '\n' << std::flush;
  if (file) {
    file->Commit();
  } else {
    out.flush();
    if (!out) throw LabError("cannot write to standard output");
  }
}

}  // namespace gep::lab
