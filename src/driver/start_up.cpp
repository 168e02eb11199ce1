#include <string>
#include <vector>

#include "base/rules.hpp"
#include "base/symbols.hpp"
#include "driver/program.hpp"

namespace gep {
namespace {

// The cells the alphabet draws, two blanks apart: "c  a  u  1  3".
std::string TerminalLine(const Shape& shape) {
  std::string text;
  const std::string_view terminals = shape.Alphabet().substr(static_cast<std::size_t>(shape.functionCount));
  for (int k = 0; k < kCellCount; ++k) {
    const std::string_view name = kSymbols[static_cast<std::size_t>(k)].name;
    if (terminals.find(kCellLetters[static_cast<std::size_t>(k)]) == std::string_view::npos) continue;
    if (!text.empty()) text += "  ";
    text += name;
  }
  return text;
}

// The listed functions the alphabet holds, as "I- name": the first ends its
// own line with ";", the others share the next, "; " apart, ending with ".".
std::vector<std::string> FunctionLines(const Shape& shape) {
  const std::string_view functions = shape.Alphabet().substr(0, static_cast<std::size_t>(shape.functionCount));
  std::vector<std::string> named;
  for (const Symbol& s : kSymbols)
    if (s.arity != 0 && !s.name.empty() && functions.find(s.letter) != std::string_view::npos)
      named.push_back(std::string(1, s.letter) + "- " + std::string(s.name));
  if (named.size() <= 1) return named.empty() ? named : std::vector<std::string>{named.front() + "."};
  std::string rest;
  for (std::size_t i = 1; i < named.size(); ++i) rest += (i > 1 ? "; " : "") + named[i];
  return {named.front() + ";", rest + "."};
}

}  // namespace

void WriteHeader(std::ostream& results, const Shape& shape) {
  const auto line = [&](const auto&... parts) {
    ((results << parts), ...);
    EndLine(results);
  };
  line("Number of runs: ", shape.runs);
  line("Number of generations: ", shape.generations);
  line("Population size: ", shape.population);
  line("Maximum fitness: ", kMaxFitness);
  // Only a variant studies another rule; the classic header stays as it was.
  if (shape.target != kClassicRule) line("Target rule: ", RuleTitle(shape.target));
  if (shape.genes > 1) line("Genes per chromosome: ", shape.genes, ", linked by ", LinkingName(shape.linking));
  if (shape.fitness == FitnessKind::kDensity)
    line("Fitness: density classification, ", shape.rows, " rows of ", shape.cells, " cells a generation, ",
         StepsAllowed(shape), " steps at most");
  line();
  line("Function and terminal set: ");
  line(TerminalLine(shape));
  for (const std::string& functions : FunctionLines(shape)) line(functions);
  line();
}

void StartUp(Experiment& e, std::uint32_t seed) {
  e.Random().Seed(seed);
  e.seed = seed;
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
  WriteHeader(*e.resultsFile, e.shape);
}

}  // namespace gep
