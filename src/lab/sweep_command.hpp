// gep-lab sweep: one unattended execution per seed, one JSON line each, in seed order.
#pragma once

#include <atomic>
#include <optional>
#include <ostream>
#include <string>

#include "lab/lab_console.hpp"
#include "lab/seed_range.hpp"
#include "lab/shard.hpp"
#include "lab/sweep_scheduler.hpp"

namespace gep::lab {

struct SweepOptions {
  SeedRange seeds;
  std::optional<Shard> shard;         // run only this slice; the output opens with a shard header
  std::optional<unsigned> jobs;       // the cores this process may use when absent
  std::optional<std::string> output;  // standard output when absent
  bool resume = false;                // take what an interrupted sweep left
  std::string program = "gep-lab";    // for the command that resumes
};

// The JSON line of one seed's execution.
std::string ExecuteAndRecord(std::uint32_t seed);

// Writes each record, with its line end, as soon as it and every record
// before it are complete. Once `stop` is not zero (a signal number) no new
// execution starts; the records finished are kept, the error stream says
// where and how to go on, and the result is 128 + that number. Otherwise 0.
// Throws LabError on a bad output, before any execution.
int Sweep(const SweepOptions& options, const LabConsole& console, const std::atomic<int>& stop,
          const ExecuteSeed& execute = ExecuteAndRecord);

}  // namespace gep::lab
