#include <algorithm>

#include "driver/program.hpp"

namespace gep {

bool RunOneRun(Experiment& e) {
  *e.console.out << "Run N: " << e.run;
  EndLine(*e.console.out);
  std::ranges::fill(e.populationCodes, 0);
  std::ranges::fill(e.populationSymbols, '\0');
  MakeInitialPopulation(e);
  e.history = NewRunHistory(e.shape);
  const int generations = e.shape.generations;
  for (int generation = 0; generation < generations;) {
    switch (RunGenerationPass(e, generation)) {
      case PassOutcome::Reproduced: ++generation; break;
      case PassOutcome::Restarted: break;
      case PassOutcome::Extinct: generation = generations; break;
      case PassOutcome::Stopped:
      case PassOutcome::OutOfMemory: return false;
    }
  }
  // Counts once, however many generations reached the maximum, and also when
  // the population died out afterwards.
  const auto& best = e.history.generationBestFitness;
  if (std::find(best.begin(), best.end(), static_cast<double>(kMaxFitness)) != best.end()) ++e.successfulRuns;
  return true;
}

int RunExperiment(Experiment& e) {
  e.successfulRuns = 0;
  e.solutionReported = false;
  for (e.run = 0; e.run < e.shape.runs; ++e.run) {
    if (!RunOneRun(e)) {
      CloseResultsFile(e);
      return 1;
    }
  }
  // The share of the runs: 1.0 / 100 is the classic 0.01, bit for bit.
  *e.resultsFile << "Success rate: " << e.successfulRuns * (1.0 / e.shape.runs);
  EndLine(*e.resultsFile);
  return CloseResultsFile(e) ? 0 : 1;
}

}  // namespace gep
