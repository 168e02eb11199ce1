#include "report/solution_report.hpp"

#include <string_view>

#include "base/results_file.hpp"
#include "base/symbols.hpp"

namespace gep {
namespace {

void WriteRuleTable(std::span<const FitnessCase, kCaseCount> cases, std::ostream& results) {
  results << "Rule table: ";
  EndLine(results);
  results << std::string_view(kCellLetters.data(), kCellLetters.size()) << ' ';
  EndLine(results);
  for (const FitnessCase& c : cases) {
    for (const std::uint16_t value : c) results << value;
    EndLine(results);
  }
}

void WriteExpressionTree(const Expression& best, std::ostream& results) {
  results << "Expression Tree: ";
  EndLine(results);
  for (int level = 0; level < LevelsOf(best); ++level) {
    for (int slot = 0; slot < kLevelWidth; ++slot)
      if (const char c = LevelSlot(best, level, slot); c != kEmptySlot) results << c;
    EndLine(results);
  }
}

void WriteEmptyLines(std::ostream& results, int count) {
  for (int i = 0; i < count; ++i) EndLine(results);
}

}  // namespace

ReportOutcome WriteSolutionReport(int bestFitness, bool& solutionReported,
                                  std::span<const FitnessCase, kCaseCount> cases,
                                  const Expression& best, std::ostream& results,
                                  std::istream& in, std::ostream& out) {
  if (bestFitness != kMaxFitness || solutionReported) return ReportOutcome::NotDue;
  solutionReported = true;
  WriteRuleTable(cases, results);
  WriteEmptyLines(results, 3);
  results << "Your solution with maximum fitness " << kMaxFitness << ":";
  WriteEmptyLines(results, 2);
  WriteExpressionTree(best, results);
  WriteEmptyLines(results, 3);

  out << "A solution has been found!";
  EndLine(out);
  out << "Do you want to continue to see the success rate?";
  EndLine(out);
  out << "Y or N? - " << std::flush;
  char answer = 'y';
  in >> answer;
  return answer == 'n' || answer == 'N' ? ReportOutcome::Stop : ReportOutcome::Continue;
}

}  // namespace gep
