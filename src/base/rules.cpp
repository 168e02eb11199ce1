#include "base/rules.hpp"

#include <algorithm>
#include <bit>

#include "base/operator_settings.hpp"

namespace gep {
namespace {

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

std::int64_t CountOfRate(const Shape& shape, const Setting& rate) {
  const std::int64_t given = shape.*rate.rate;
  const std::int64_t per = rate.basis == RateBasis::kPerPosition ? PopulationPositions(shape) : shape.population;
  const std::int64_t scaled = given * per;  // the count in kRateScale units
  if (rate.basis == RateBasis::kPerIndividualEven) return 2 * ((scaled + kRateScale - 1) / (2 * kRateScale));
  return (scaled + kRateScale / 2) / kRateScale;
}

void SetCountsFromRates(Shape& shape) {
  for (const OperatorSettings& op : kOperatorSettings)
    if (shape.*op.rate->rate != kNoRate) shape.*op.count->count = static_cast<int>(CountOfRate(shape, *op.rate));
}

std::string MissingTargetCells(const Shape& shape) {
  const unsigned held = CellMask(shape.Terminals());
  std::string missing;
  for (int k = 0; k < kCellCount; ++k)
    if (DependsOn(shape.target, k) && !(held & (1u << k))) missing += kCellLetters[static_cast<std::size_t>(k)];
  return missing;
}

std::string LinkingWithOneGeneProblem(char linking) {
  return "linking=" + std::string(1, linking) +
         " joins the genes of a chromosome, and genes=1 has one; give genes 2.." + std::to_string(kMaxGenes) +
         " or leave linking out";
}

std::optional<std::string> ShapeProblem(const Shape& shape) {
  const Setting& population = *FindSetting("population");
  if (auto problem = SettingProblem(shape, population, std::nullopt)) return problem;
  for (const Setting& setting : kSettings)
    if (auto problem = SettingProblem(shape, setting, shape.population)) return problem;

  // The density task's settings mean nothing to the target's cases.
  if (shape.fitness == FitnessKind::kCases) {
    const Shape classic;
    for (const Setting& setting : kSettings)
      if (IsDensitySetting(setting.name) && shape.*setting.count != classic.*setting.count)
        return std::string(setting.name) + "=" + std::to_string(shape.*setting.count) +
               " is a setting of the density task; give fitness=density with it, or leave it out";
  }

  const std::string head = "head=" + std::to_string(shape.head);
  // The only range the allowed settings can leave empty: the others have a
  // value for every head from 3 and every population from 2.
  const DrawRange sites = IsTransposonSites(shape.head);
  if (shape.isTranspositions > 0 && sites.Empty())
    return "insertion-sequence transposition: the insertion site range 1..head-4 is empty (" +
           std::to_string(sites.lo) + ".." + std::to_string(sites.hi) + ") with " + head +
           "; it needs head 5 or more, or is_transpositions=0";

  // With one gene, linking has nothing to join, and an operator on whole
  // genes would find a lone gene to move or exchange and do nothing with it.
  if (shape.genes == 1) {
    if (shape.linking != kDefaultLinking) return LinkingWithOneGeneProblem(shape.linking);
    for (const OperatorSettings& op : kOperatorSettings) {
      const std::string name(op.count->name);
      const int count = shape.*op.count->count;
      if (op.wholeGenes.empty() || count == 0) continue;
      const std::int64_t rate = shape.*op.rate->rate;
      return (rate != kNoRate ? std::string(op.rate->name) + "=" + RateText(rate) + " gives " : "") + name + "=" +
             std::to_string(count) + ", which " + std::string(op.wholeGenes) + ", and genes=1 has one; give genes 2.." +
             std::to_string(kMaxGenes) + " or " + name + "=0";
    }
  }

  const int leaves = shape.genes * MostLeaves(shape.head, shape.Functions());
  const unsigned covered = CoveredCells(shape);
  if (const int needed = std::popcount(covered); leaves < needed) {
    std::string cells;  // in the alphabet's order: "c, u, a, 1, 3"
    for (const char t : shape.Terminals())
      if (cells.find(t) == std::string::npos) cells += std::string(cells.empty() ? "" : ", ") + t;
    return "terminal coverage: with " + head + (shape.genes > 1 ? " genes=" + std::to_string(shape.genes) : "") +
           " and functions=" + std::string(shape.Functions()) + " an expression has at most " + std::to_string(leaves) +
           " terminals, fewer than the " + std::to_string(needed) + " (" + cells +
           ") it must hold, so no expression could ever be evaluated; "
           "it needs a function of more arguments, a longer head, fewer terminals or coverage=none";
  }
  return std::nullopt;
}

}  // namespace gep
