#include "base/rules.hpp"
#include "lab/settings/derived_ranges.hpp"

#include <algorithm>
#include <string>

#include "genome/alphabet.hpp"
#include "reproduction/selection.hpp"
#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

// Every expression must hold these five different terminal characters.
constexpr int kCoveredTerminals = 5;

std::string Range(DrawRange range) { return std::to_string(range.lo) + ".." + std::to_string(range.hi); }

}  // namespace

int SamplerModulus(int hi) {
  if (hi <= 9) return 10;
  if (hi <= 99) return 100;
  if (hi <= 999) return 1000;
  if (hi <= 9999) return 10000;
  if (hi <= kLargestSingleDraw + 1) return 0;
  return -1;
}

int MostLeaves(int head, std::string_view functions) {
  int largest = 0;
  for (const char letter : functions) largest = std::max(largest, Arity(letter));
  // Every function node adds arity - 1 leaves to the one of a lone terminal,
  // and at most `head` positions hold functions.
  return 1 + head * std::max(0, largest - 1);
}

DerivedRanges DeriveRanges(const Settings& settings) {
  const int h = settings.head;
  const int g = settings.GeneLength();
  const int p = settings.population;
  const int f = settings.FunctionCount();
  const int t = kTerminalCount;

  DerivedRanges d;
  d.headLength = h;
  d.tailLength = settings.TailLength();
  d.geneLength = g;
  d.functionCount = f;
  d.terminalCount = t;
  d.symbolCount = f + t;
  d.populationPositions = p * g;

  // A function stands on a level no deeper than its position, and only the
  // head holds functions: levels 0..h-1 hold them, level h the last terminals.
  d.levels = LevelCount(h);
  d.levelWidth = kLevelWidthLimit;
  d.levelSlots = d.levels * d.levelWidth;

  // 1.0 / 100 is the double nearest 0.01, the classic factor, bit for bit.
  d.meanFitnessFactor = 1.0 / p;
  d.rouletteScale = RouletteScale(p);
  d.successRateFactor = 1.0 / settings.runs;

  d.rootCode = {1, f};
  d.headCode = {1, f + t};
  d.tailCode = {f + 1, f + t};

  d.individual = {0, p - 1};

  // The last head position is never examined; a transposon starting at the
  // last examined one may still take the first tail code.
  d.rootStart = {1, h - 2};

  // A transposon of the longest length ends before the gene's last position,
  // and one inserted at the last site leaves the old code at the site inside
  // the head.
  const int longest = IsTransposonLengths.back();
  d.isSource = {0, g - 1 - longest};
  d.isSite = {1, h - 1 - longest};
  d.transposonLengthIndex = {1, kTranspositionLengthIndexMax};

  d.mutationPosition = {1, p * g};
  d.mutationSplitDraw = p * g > kLargestSingleDraw;
  if (d.mutationSplitDraw) {
    d.mutationIndividual = {0, p - 1};
    d.mutationGenePosition = {0, g - 1};
  }
  d.mutationHeadCode = {1, f + t};
  d.mutationTailCode = {f + 1, f + t};

  // Each child keeps at least its parent's root and takes at least the last position.
  d.crossoverPoint = {1, g - 1};
  d.recombinationPairs = settings.recombinations / 2;
  return d;
}

void ValidateDerivedRanges(const Settings& settings) {
  const DerivedRanges d = DeriveRanges(settings);
  const std::string head = "head=" + std::to_string(settings.head);

  // The only range the allowed settings can leave empty: the other ranges have
  // at least one value for every head from 3 and every population from 2.
  if (settings.isTranspositions > 0 && d.isSite.Empty())
    throw LabError("insertion-sequence transposition: the insertion site range 1..head-4 is empty (" +
                   Range(d.isSite) + ") with " + head + "; it needs head 5 or more, or is_transpositions=0");

  const int leaves = MostLeaves(settings.head, settings.functions);
  if (leaves < kCoveredTerminals)
    throw LabError("terminal coverage: with " + head + " and functions=" + settings.functions +
                   " an expression has at most " + std::to_string(leaves) +
                   " terminals, fewer than the 5 (c, u, a, 1, 3) it must hold, so no expression could ever "
                   "be evaluated; it needs a function of more arguments or a longer head");
}

}  // namespace gep::lab
