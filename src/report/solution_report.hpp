// The first individual of the whole execution to reach the maximum fitness:
// the rule table and its expression go to the results file, and the user
// decides whether to carry on.
#pragma once

#include <istream>
#include <ostream>
#include <span>

#include "expression/translation.hpp"
#include "fitness/fitness_cases.hpp"

namespace gep {

enum class ReportOutcome { NotDue, Continue, Stop };

// Acts only when bestFitness is 128 and no report was written yet. An answer
// whose first non-blank character is n or N means Stop; anything else, an input
// that has ended included, means Continue. `best` holds the winner's genes; of
// several, each gets its levels under its number, and the linking function follows.
ReportOutcome WriteSolutionReport(int bestFitness, bool& solutionReported,
                                  std::span<const FitnessCase, kCaseCount> cases, std::span<const Expression> best,
                                  char linking, std::ostream& results, std::istream& in, std::ostream& out);

}  // namespace gep
