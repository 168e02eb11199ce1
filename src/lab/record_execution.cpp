#include "lab/record_execution.hpp"

#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "driver/program.hpp"
#include "lab/readable_expression.hpp"

namespace gep::lab {
namespace {

RunRecord& RunAt(ExecutionRecord& record, int run) {
  if (record.runs.size() <= static_cast<std::size_t>(run)) record.runs.resize(static_cast<std::size_t>(run) + 1);
  return record.runs[static_cast<std::size_t>(run)];
}

}  // namespace

void WatchExperiment(Experiment& experiment, ExecutionRecord& record) {
  experiment.hooks.generationScored = [&record](const ScoredGeneration& g) {
    std::vector<int>& best = RunAt(record, g.run).bestFitness;
    // A restarted generation is scored again; the later scoring is the one that counts.
    if (best.size() <= static_cast<std::size_t>(g.generation)) best.resize(static_cast<std::size_t>(g.generation) + 1);
    best[static_cast<std::size_t>(g.generation)] = g.bestFitness;
    if (g.bestFitness == kMaxFitness && !record.firstWinner)
      record.firstWinner = Winner{g.run, g.generation, std::string(g.bestSymbols.begin(), g.bestSymbols.end()),
                                  ReadableExpression(g.bestExpression)};
  };
  experiment.hooks.populationReplaced = [&record](int run, int generation, bool) {
    if (generation == 0) ++RunAt(record, run).restarts;
  };
}

ExecutionRecord RecordExecution(std::uint32_t seed) {
  const auto start = std::chrono::steady_clock::now();
  ExecutionRecord record;
  record.seed = seed;
  auto experiment = std::make_unique<Experiment>();
  std::istringstream answers("sweep\ny\n");
  const auto console = OpenDiscardingSink({});
  experiment->console = {&answers, console.get(), console.get()};
  experiment->openResultsFile = OpenDiscardingSink;
  WatchExperiment(*experiment, record);
  RunProgram(*experiment, seed);
  for (RunRecord& run : record.runs) run.firstSuccess = FirstSuccess(run.bestFitness);
  record.successfulRuns = experiment->successfulRuns;
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  record.elapsedSeconds = std::round(elapsed.count() * 1000.0) / 1000.0;
  return record;
}

}  // namespace gep::lab
