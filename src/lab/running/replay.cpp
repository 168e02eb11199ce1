#include "lab/running/replay.hpp"

#include <memory>
#include <sstream>

#include "driver/program.hpp"

namespace gep::lab {

int Replay(const ReplayOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  auto experiment = std::make_unique<Experiment>(options.settings);
  // Given answers are read through the same stream operations as typed ones,
  // so they are taken exactly as gep would take them; what is not given is
  // read from `in`, which nothing else touches.
  std::istringstream name(options.resultsFile.value_or(""));
  std::istringstream answer(std::string(1, options.answer.value_or('y')));
  experiment->console = {options.resultsFile ? &name : &in, &out, &err, options.answer ? &answer : &in};
  return RunProgram(*experiment, options.seed);
}

}  // namespace gep::lab
