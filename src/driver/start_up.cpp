#include "driver/program.hpp"

namespace gep {

void WriteHeader(std::ostream& results) {
  const auto line = [&](const auto&... parts) {
    ((results << parts), ...);
    EndLine(results);
  };
  line("Number of runs: ", kRuns);
  line("Number of generations: ", kGenerations);
  line("Population size: ", kPopulationSize);
  line("Maximum fitness: ", kMaxFitness);
  line();
  line("Function and terminal set: ");
  line("c  a  u  1  3");
  line("I- if (x,y,z) function: if x is 1, y is evaluated, otherwise z is evaluated;");
  line("M- majority (x,y,z) function; A- AND; O- OR; X- XOR; D- NAND; R- NOR.");
  line();
}

void StartUp(Experiment& e, std::uint32_t seed) {
  e.Random().Seed(seed);
  std::ostream& out = *e.console.out;
  out << "Enter file name: " << std::flush;
  // One word; the rest of the line stays for the answer at the solution prompt.
  // An input that has ended leaves the name empty, and the open then fails.
  *e.console.in >> e.fileName;
  // The system sees a name only up to a NUL byte: that is the name tried, and
  // the one every later open and message uses.
  if (const auto nul = e.fileName.find('\0'); nul != std::string::npos) e.fileName.erase(nul);
  e.resultsFile = e.openResultsFile(e.fileName);
  e.resultsFileOpened = e.resultsFile && *e.resultsFile;
  if (!e.resultsFileOpened) {
    ReportOpenFailure(out, e.fileName);
    if (!e.resultsFile) e.resultsFile = OpenDiscardingSink(e.fileName);
    e.resultsFile->setstate(std::ios::badbit);
  }
  WriteHeader(*e.resultsFile);
}

}  // namespace gep
