// The report's density figures: each target of a study, and the best
// individual of each variant, drawn as space-time diagrams and measured on
// the density classification task.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/shape.hpp"
#include "lab/records/execution_record.hpp"
#include "lab/rendering/html_report.hpp"
#include "lab/rendering/space_time_diagram.hpp"
#include "lab/running/density_measurement.hpp"

namespace gep::lab {

// An individual a run kept, and where.
struct KeptIndividual {
  std::uint32_t seed = 0;
  int run = 0;
  int generation = 0;
  int fitness = 0;
  bool winner = false;  // a run's winner, else the best of its last generation
  std::string chromosome;
  // With density fitness: the run's best rule as its record states it.
  std::optional<BestRule> bestRule{};
};

// Keeps in `best` the variant's best individual over its records so far: the
// winner of its first successful run in seed order; while no run has
// succeeded, the last best of the highest fitness, of the first such run.
// With density fitness, the last best of the run whose best rule has the
// highest share (BeforeRun), as the summary's best rule is.
// Records without individuals (version 1) leave it as it is.
void KeepBestIndividual(const ExecutionRecord& record, std::optional<KeptIndividual>& best);

struct DensityVariant {
  std::string title;  // as the report names the variant; "" for a study of one variant
  Shape settings;
  std::optional<KeptIndividual> best;
};

struct DensityOptions {
  DensitySettings measure;
  DiagramSettings draw{.scale = 1};
};

// One group per distinct target, in the order of the variants; each rule
// drawn and measured once, a figure of a rule drawn before naming it instead.
DensityView DensityFigures(std::span<const DensityVariant> variants, const DensityOptions& options = {});

}  // namespace gep::lab
