#include "base/rules.hpp"

#include <algorithm>

namespace gep {
namespace {

// Every expression must hold these five different terminals: c, u, a, 1, 3.
constexpr int kCoveredTerminals = 5;

int LargestArity(std::string_view functions) {
  int largest = 0;
  for (const char letter : functions) {
    const int row = SymbolRow(letter);
    if (row != kNoSymbol) largest = std::max<int>(largest, kSymbols[static_cast<std::size_t>(row)].arity);
  }
  return largest;
}

}  // namespace

int MostLeaves(int head, std::string_view functions) { return 1 + head * std::max(0, LargestArity(functions) - 1); }

std::optional<std::string> ShapeProblem(const Shape& shape) {
  const Setting& population = *FindSetting("population");
  if (auto problem = SettingProblem(shape, population, std::nullopt)) return problem;
  for (const Setting& setting : kSettings)
    if (auto problem = SettingProblem(shape, setting, shape.population)) return problem;

  const std::string head = "head=" + std::to_string(shape.head);
  // The only range the allowed settings can leave empty: the others have a
  // value for every head from 3 and every population from 2.
  const DrawRange sites = IsTransposonSites(shape.head);
  if (shape.isTranspositions > 0 && sites.Empty())
    return "insertion-sequence transposition: the insertion site range 1..head-4 is empty (" +
           std::to_string(sites.lo) + ".." + std::to_string(sites.hi) + ") with " + head +
           "; it needs head 5 or more, or is_transpositions=0";

  const int leaves = MostLeaves(shape.head, shape.Functions());
  if (leaves < kCoveredTerminals)
    return "terminal coverage: with " + head + " and functions=" + std::string(shape.Functions()) +
           " an expression has at most " + std::to_string(leaves) +
           " terminals, fewer than the 5 (c, u, a, 1, 3) it must hold, so no expression could ever be evaluated; "
           "it needs a function of more arguments or a longer head";
  return std::nullopt;
}

}  // namespace gep
