/*
 * Writes the success report once per execution: WriteSolutionReport checks the fitness and the
 * flag, then writes the rule table, the expression tree and their spacing into `results`. It then
 * asks on `out` whether to continue and reads the answer from `in`. The flag is set before
 * anything is written, so every later call returns NotDue.
 */
#include "report/solution_report.hpp"

#include <string_view>

#include "base/results_file.hpp"
#include "base/shape.hpp"
#include "base/symbols.hpp"

namespace gep {
namespace {

// Prints the cell letters as a heading, then each case's values with no separators, one case per
// line.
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

void WriteLevels(const Expression& gene, std::ostream& results) {
  // A level prints only its non-empty slots, so its line may be shorter than kLevelWidth or blank.
  for (int level = 0; level < LevelsOf(gene); ++level) {
    for (int slot = 0; slot < kLevelWidth; ++slot)
      if (const char c = LevelSlot(gene, level, slot); c != kEmptySlot) results << c;
    EndLine(results);
  }
}

void WriteExpressionTree(std::span<const Expression> best, char linking, std::ostream& results) {
  results << "Expression Tree: ";
  EndLine(results);
  // A single gene gets no gene heading and no linking-function line.
  if (best.size() == 1) return WriteLevels(best.front(), results);
  for (std::size_t g = 0; g < best.size(); ++g) {
    results << "Gene " << g + 1 << ": ";
    EndLine(results);
    WriteLevels(best[g], results);
  }
  results << "Linking function: " << LinkingName(linking);
  EndLine(results);
}

void WriteEmptyLines(std::ostream& results, int count) {
  for (int i = 0; i < count; ++i) EndLine(results);
}

}  // namespace

ReportOutcome WriteSolutionReport(int bestFitness, bool& solutionReported,
                                  std::span<const FitnessCase, kCaseCount> cases, std::span<const Expression> best,
                                  char linking, std::ostream& results, std::istream& in, std::ostream& out) {
  // Returns before touching any stream unless this is the first maximum-fitness report.
  if (bestFitness != kMaxFitness || solutionReported) return ReportOutcome::NotDue;
  solutionReported = true;
  WriteRuleTable(cases, results);
  WriteEmptyLines(results, 3);
  results << "Your solution with maximum fitness " << kMaxFitness << ":";
  WriteEmptyLines(results, 2);
  WriteExpressionTree(best, linking, results);
  WriteEmptyLines(results, 3);

  out << "A solution has been found!";
  EndLine(out);
  out << "Do you want to continue to see the success rate?";
  EndLine(out);
  out << "Y or N? - " << std::flush;
  // The default stands when nothing is read.
  char answer = 'y';
  in >> answer;
  return answer == 'n' || answer == 'N' ? ReportOutcome::Stop : ReportOutcome::Continue;
}

}  // namespace gep
