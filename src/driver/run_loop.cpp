#include <algorithm>

#include "driver/program.hpp"

namespace gep {

bool RunOneRun(Experiment& e) {
  *e.console.out << "Run N: " << e.run;
  EndLine(*e.console.out);
  e.populationCodes.fill(0);
  e.populationSymbols.fill(0);
  MakeInitialPopulation(e);
  e.history = RunHistory{};
  for (int generation = 0; generation < kGenerations;) {
    switch (RunGenerationPass(e, generation)) {
      case PassOutcome::Reproduced: ++generation; break;
      case PassOutcome::Restarted: break;
      case PassOutcome::Extinct: generation = kGenerations; break;
      case PassOutcome::Stopped:
      case PassOutcome::OutOfMemory: return false;
    }
  }
  // Counts once, however many generations reached the maximum, and also when
  // the population died out afterwards.
  const auto& best = e.history.generationBestFitness;
  if (std::find(best.begin(), best.end(), static_cast<double>(kMaxFitness)) != best.end())
    ++e.successfulRuns;
  return true;
}

int RunExperiment(Experiment& e) {
  e.successfulRuns = 0;
  e.solutionReported = false;
  for (e.run = 0; e.run < kRuns; ++e.run) {
    if (!RunOneRun(e)) {
      CloseResultsFile(e);
      return 1;
    }
  }
  *e.resultsFile << "Success rate: " << e.successfulRuns * 0.01;
  EndLine(*e.resultsFile);
  return CloseResultsFile(e) ? 0 : 1;
}

}  // namespace gep
