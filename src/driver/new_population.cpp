#include <algorithm>

#include "driver/program.hpp"
#include "genome/initial_population.hpp"

namespace gep {

void MakeInitialPopulation(Experiment& e) {
  if (const auto probe = e.openResultsFile(e.fileName); !probe || !*probe)
    ReportOpenFailure(*e.console.out, e.fileName);
  SharedRandomSource random = e.Random();
  DrawRandomPopulation(random, e.populationCodes, e.populationSymbols, e.shape);
  std::ranges::fill(e.parents, kNoParent);
}

}  // namespace gep
