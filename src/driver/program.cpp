#include "driver/program.hpp"
#include "base/rules.hpp"

namespace gep {

Experiment::Experiment(const Shape& experimentShape)
    : shape(experimentShape),
      generationPass(GenerationPassFor(shape)),
      caseTable(MakeFitnessCaseTable(shape.target)),
      caseColumns(ColumnsOf(caseTable)),
      populationCodes(static_cast<std::size_t>(PopulationPositions(shape))),
      selectedCodes(static_cast<std::size_t>(PopulationPositions(shape))),
      populationSymbols(static_cast<std::size_t>(PopulationPositions(shape))),
      expressions(static_cast<std::size_t>(shape.population * shape.genes)),
      validityMarks(static_cast<std::size_t>(shape.population)),
      responses(static_cast<std::size_t>(shape.population)),
      geneTables(static_cast<std::size_t>(shape.population * shape.genes)),
      parents(static_cast<std::size_t>(shape.population), kNoParent),
      parentExpressions(static_cast<std::size_t>(shape.population * shape.genes)),
      parentGeneTables(static_cast<std::size_t>(shape.population * shape.genes)),
      history(NewRunHistory(shape)) {}

bool CloseResultsFile(Experiment& e) {
  if (!e.resultsFile) return true;
  e.resultsFile->flush();
  const bool lost = e.resultsFileOpened && e.resultsFile->fail();
  e.resultsFile.reset();
  if (lost)
    *e.console.err << "Error! The results file " << e.fileName << " could not be written completely." << std::endl;
  return !lost;
}

int RunProgram(Experiment& e, std::uint32_t seed) {
  StartUp(e, seed);
  return RunExperiment(e);
}

int RunProgram(const Shape& shape, std::istream& in, std::ostream& out, std::ostream& err, std::uint32_t seed,
               OpenResultsFile openResultsFile) {
  auto experiment = std::make_unique<Experiment>(shape);
  experiment->console = {&in, &out, &err};
  experiment->openResultsFile = std::move(openResultsFile);
  return RunProgram(*experiment, seed);
}

}  // namespace gep
