// gep-lab sweep: one unattended execution per variant and seed, one JSON line
// each, variant by variant and each variant's seeds in order.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/shape.hpp"
#include "lab/common/lab_console.hpp"
#include "lab/settings/seed_range.hpp"
#include "lab/settings/shard.hpp"

namespace gep::lab {

struct SweepOptions {
  SeedRange seeds;
  std::vector<std::string> set;       // --set NAME=VALUE, as given
  std::vector<std::string> vary;      // --vary NAME=V1,V2,..., as given; see ExpandVariants
  std::vector<std::string> designs;   // --design FILE: its variants are listed first
  std::vector<std::string> variants;  // --variant 'NAME=VALUE ...', as given: listed after those of the designs
  std::optional<Shard> shard;         // run only this slice; the output opens with a shard header
  std::optional<unsigned> jobs;       // the cores this process may use when absent
  std::optional<std::string> output;  // standard output when absent
  bool resume = false;                // keep every record earlier sweeps left, run only what is missing
  bool replace = false;               // write over an output that already holds records
  std::string program = "gep-lab";    // for the command that resumes
};

// The JSON line of one execution.
using ExecuteVariantSeed = std::function<std::string(const Shape& variant, std::uint32_t seed)>;
std::string ExecuteAndRecord(const Shape& variant, std::uint32_t seed);

// Reads the designs, expands the variants and checks them, then writes each record, with its
// line end, as soon as it and every record before it are complete. With
// `resume`, the records found in the output and beside it are kept, all of
// them, and joined with the work as ExtendedSweep orders them. Once `stop` is
// not zero (a signal number) no new execution starts; the records finished
// are kept, the error stream says where and how to go on, and the result is
// 128 + that number. A failure part way into a file keeps its records the same
// way and returns 2 or 3. Otherwise 0. Throws LabError on bad settings or a
// bad output (a file that already holds records without `resume` or
// `replace`, one in use by another sweep, a design file that cannot be read or
// is the output) before any execution.
int Sweep(const SweepOptions& options, const LabConsole& console, const std::atomic<int>& stop,
          const ExecuteVariantSeed& execute = ExecuteAndRecord);

}  // namespace gep::lab
