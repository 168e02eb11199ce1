// What one whole execution of the experiment did, run by run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/shape.hpp"
#include "base/target_rule.hpp"

namespace gep::lab {

// An individual a run kept: its chromosome and the expression it reads as.
struct RunIndividual {
  int generation = 0;
  std::string chromosome;
  std::string expression;  // ReadableChromosome of it
};

// With density fitness: the rule of a run's last best, measured after the
// run on the settings' test rows.
struct BestRule {
  Rule rule;
  int classified = 0;  // test rows it classifies
  int rows = 0;        // test rows measured
  // "share" as a line states it, for the readers' check; the line written
  // states Share().
  std::optional<double> statedShare;

  double Share() const { return rows == 0 ? 0.0 : static_cast<double>(classified) / static_cast<double>(rows); }
};

struct RunRecord {
  std::optional<int> firstSuccess;  // first generation whose best fitness is the maximum
  std::vector<int> bestFitness;     // per generation number, from its last scoring
  int restarts = 0;                 // fresh populations for generation 0
  // Records of the second version on; older ones lack both.
  std::optional<RunIndividual> winner;    // the run's first individual of the maximum fitness
  std::optional<RunIndividual> lastBest;  // the best of the run's last generation
  std::optional<BestRule> bestRule{};     // with density fitness only
};

struct Winner {
  int run = 0;
  int generation = 0;
  std::string chromosome;  // the 46 symbols
  std::string expression;  // ReadableChromosome of it
};

// Records before the runs carried their winners are of version 1.
inline constexpr int kRecordVersion = 2;

struct ExecutionRecord {
  std::uint32_t seed = 0;
  int recordVersion = kRecordVersion;  // 1 for a line that states none
  // The variant that ran; none named means the classic one.
  std::optional<Shape> settings;
  int successfulRuns = 0;
  // "success_rate" as a line states it, for the readers' check; the line
  // written states SuccessRate().
  std::optional<double> statedSuccessRate;
  std::vector<RunRecord> runs;
  std::optional<Winner> firstWinner;  // the individual the solution report shows
  // The build that made the record and what the execution cost. Sweep files
  // written before these were recorded lack them.
  std::optional<std::string> version;
  double elapsedSeconds = 0.0;       // wall clock
  std::optional<double> cpuSeconds;  // CPU time of the thread that ran it

  double SuccessRate() const {
    return runs.empty() ? 0.0 : static_cast<double>(successfulRuns) / static_cast<double>(runs.size());
  }
};

// The first generation whose best fitness is the maximum, if any.
std::optional<int> FirstSuccess(const std::vector<int>& bestFitness);

}  // namespace gep::lab
