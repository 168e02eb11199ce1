// The rules a records file's winners compute, each with the program of its
// own chromosome, so that the automaton runs the expression evolution found.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "base/shape.hpp"
#include "expression/word_program.hpp"
#include "lab/analysis/rule_argument.hpp"
#include "lab/records/chromosome_density.hpp"

namespace gep::lab {

struct WinnerRules {
  std::vector<RuleArgument> rules;  // one per record with a winner, in file order: "VARIANT seed S"
  std::uint64_t withoutWinner = 0;  // records left out
};

// Every record's first winner. "-" is `standardInput`; a cut-off last line is
// left out with a note on `notes`. Throws LabError for an unreadable file, a
// seed of a variant seen twice, or a file without any winner.
WinnerRules ReadWinnerRules(const std::string& path, std::istream* standardInput, std::ostream& notes);

}  // namespace gep::lab
