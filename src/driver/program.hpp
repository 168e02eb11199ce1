// The experiment from the file-name prompt to the success rate.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "base/rules.hpp"
#include "driver/experiment.hpp"

namespace gep {

// Seeds the generator, asks for the results file, opens it for appending and
// appends the header. A file that cannot be opened is reported and the
// experiment goes on with the console alone.
void StartUp(Experiment& experiment, std::uint32_t seed);
// The numbers and the alphabet of the experiment's shape.
void WriteHeader(std::ostream& results, const Shape& shape);

// A fresh random population. The results file is reopened first (and closed
// at once, having written nothing); a failed open is reported on the console.
void MakeInitialPopulation(Experiment& experiment);

enum class PassOutcome {
  Reproduced,   // the generation number advances
  Restarted,    // a fresh population; the same generation number again
  Extinct,      // the run is over
  Stopped,      // "n" at the solution prompt: the program ends with status 1
  OutOfMemory,  // a table could not be allocated: the program ends with status 1
};

// The pass compiled for the classic numbers the shape has.
GenerationPass GenerationPassFor(const Shape& shape);
// One pass of the generation loop, as the experiment's own pass runs it.
PassOutcome RunGenerationPass(Experiment& experiment, int generation);

// One run: console line, fresh population, generations, success test.
// Returns false when the program has to end.
bool RunOneRun(Experiment& experiment);

// The runs, then the success rate; returns the exit status.
int RunExperiment(Experiment& experiment);

// Start-up and the experiment; returns the exit status.
int RunProgram(Experiment& experiment, std::uint32_t seed);
int RunProgram(const Shape& shape, std::istream& in, std::ostream& out, std::ostream& err, std::uint32_t seed,
               OpenResultsFile openResultsFile = OpenForAppending);

// Flushes and closes the results file. When a file that did open has lost
// writes, says so on the error stream and returns false.
bool CloseResultsFile(Experiment& experiment);

}  // namespace gep
