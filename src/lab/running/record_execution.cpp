#include "lab/running/record_execution.hpp"

#include <time.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "driver/program.hpp"
#include "lab/common/lab_version.hpp"
#include "lab/records/chromosome_density.hpp"
#include "lab/records/readable_expression.hpp"
#include "lab/running/density_measurement.hpp"

namespace gep::lab {
namespace {

RunRecord& RunAt(ExecutionRecord& record, int run) {
  if (record.runs.size() <= static_cast<std::size_t>(run)) record.runs.resize(static_cast<std::size_t>(run) + 1);
  return record.runs[static_cast<std::size_t>(run)];
}

double ThreadCpuSeconds() {
  timespec now{};
  if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0.0;
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Milliseconds(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

// The rule of a run's last best on the test rows: exactly the measurement of
// `gep-lab automaton HEX --cells C --steps T --rows R --seed S` with the
// settings' cells, steps and test rows and the execution's seed, so that it
// gives the recorded count.
BestRule MeasureBestRule(const std::string& chromosome, const Shape& shape, std::uint32_t seed) {
  const WordProgram program = ProgramOfChromosome(chromosome, shape);
  const Rule rule = RuleOfProgram(program);
  const OutcomeCounts counts = MeasureDensity(program, rule,
                                              {.cells = shape.cells,
                                               .rows = static_cast<std::uint64_t>(shape.testRows),
                                               .density = Density::kBinomial,
                                               .steps = StepsAllowed(shape),
                                               .seed = seed,
                                               .jobs = 1});
  return {rule, static_cast<int>(counts.correct), shape.testRows, std::nullopt};
}

}  // namespace

void WatchExperiment(Experiment& experiment, ExecutionRecord& record) {
  experiment.hooks.generationScored = [&record](const ScoredGeneration& g) {
    RunRecord& run = RunAt(record, g.run);
    std::vector<int>& best = run.bestFitness;
    // A restarted generation is scored again; the later scoring is the one that counts.
    if (best.size() <= static_cast<std::size_t>(g.generation)) best.resize(static_cast<std::size_t>(g.generation) + 1);
    best[static_cast<std::size_t>(g.generation)] = g.bestFitness;
    if (run.winner && run.winner->generation >= g.generation) run.winner.reset();
    // Only the symbols each generation: the expression waits for the run's end.
    RunIndividual& last = run.lastBest ? *run.lastBest : run.lastBest.emplace();
    last.generation = g.generation;
    last.chromosome.assign(g.bestSymbols.begin(), g.bestSymbols.end());
    if (g.bestFitness != kMaxFitness || run.winner) return;
    run.winner = RunIndividual{g.generation, last.chromosome, ReadableExpression(g.bestGenes, g.linking)};
    if (!record.firstWinner)
      record.firstWinner = Winner{g.run, g.generation, run.winner->chromosome, run.winner->expression};
  };
  experiment.hooks.populationReplaced = [&record](int run, int generation, bool) {
    if (generation == 0) ++RunAt(record, run).restarts;
  };
}

void CompleteRecord(ExecutionRecord& record, const Shape& shape) {
  for (RunRecord& run : record.runs) {
    run.firstSuccess = FirstSuccess(run.bestFitness);
    if (!run.lastBest) continue;
    run.lastBest->expression = ReadableChromosome(run.lastBest->chromosome, shape.head, shape.genes, shape.linking);
    if (shape.fitness == FitnessKind::kDensity)
      run.bestRule = MeasureBestRule(run.lastBest->chromosome, shape, record.seed);
  }
}

ExecutionRecord RecordExecution(std::uint32_t seed, const Shape& settings) {
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = ThreadCpuSeconds();
  ExecutionRecord record;
  record.seed = seed;
  record.settings = settings;
  auto experiment = std::make_unique<Experiment>(settings);
  std::istringstream answers("sweep\ny\n");
  const auto console = OpenDiscardingSink({});
  experiment->console = {&answers, console.get(), console.get()};
  experiment->openResultsFile = OpenDiscardingSink;
  WatchExperiment(*experiment, record);
  RunProgram(*experiment, seed);
  CompleteRecord(record, settings);
  record.successfulRuns = experiment->successfulRuns;
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  record.elapsedSeconds = Milliseconds(elapsed.count());
  // This thread's clock: what the execution cost, whatever else the machine ran.
  record.cpuSeconds = Milliseconds(ThreadCpuSeconds() - cpuStart);
  record.version = BuildVersion();
  return record;
}

}  // namespace gep::lab
