// gep-lab sweep: one unattended execution per seed, one JSON line each, in seed order.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "lab/seed_range.hpp"

namespace gep::lab {

struct SweepOptions {
  SeedRange seeds;
  unsigned jobs = 1;
  std::optional<std::string> output;  // standard output when absent
};

// `progress`, when not null, gets a progress line that rewrites itself.
// Throws LabError when the output cannot be written; a file named by --output
// appears only once the sweep is complete.
void Sweep(const SweepOptions& options, std::ostream& out, std::ostream* progress);

}  // namespace gep::lab
