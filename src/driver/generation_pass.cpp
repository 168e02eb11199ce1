#include <span>
#include <utility>

#include "base/rules.hpp"
#include "driver/program.hpp"
#include "expression/terminal_coverage.hpp"
#include "fitness/density_fitness.hpp"
#include "genome/alphabet.hpp"
#include "genome/fixed_lengths.hpp"
#include "report/solution_report.hpp"
#include "reproduction/operators.hpp"
#include "reproduction/screening.hpp"

namespace gep {
namespace {

PassOutcome ReportOutOfMemory(Experiment& e, HeapArray array) {
  *e.console.out << "Error! No memory for " << HeapArrayName(array) << "!!" << std::flush;
  return PassOutcome::OutOfMemory;
}

PassOutcome ReplacePopulation(Experiment& e, int generation, bool scored) {
  MakeInitialPopulation(e);
  if (e.hooks.populationReplaced) e.hooks.populationReplaced(e.run, generation, scored);
  return PassOutcome::Restarted;
}

// The expressions of one individual's genes.
std::span<const Expression> ExpressionsOf(const Experiment& e, int individual) {
  return PopulationGenes<const Expression>(e.expressions, e.shape.genes).Of(static_cast<std::size_t>(individual));
}

ScoredGeneration ViewOf(const Experiment& e, int generation) {
  const int best = e.scores.bestIndex;
  const int length = ChromosomeLength(e.shape);
  return {
      e.run,
      generation,
      e.scores.bestFitness,
      best,
      std::span(e.populationSymbols).subspan(static_cast<std::size_t>(best * length), static_cast<std::size_t>(length)),
      ExpressionsOf(e, best),
      e.shape.linking};
}

// Hits on the target's cases, or on the generation's rows of the density task.
void ScoreFitness(Experiment& e, PopulationGenes<const Expression> population, int generation) {
  if (e.shape.fitness == FitnessKind::kCases) {
    ScoreGeneration(e.validityMarks, e.responses, e.caseColumns[kExpected], e.scores, e.shape.hitThreshold);
    return;
  }
  e.densityRows.resize(static_cast<std::size_t>(e.shape.cells));
  e.hits.resize(e.validityMarks.size());
  DrawGenerationRows(e.shape, e.seed, e.run, generation, e.densityRows);
  DensityHits(e.shape, population, e.validityMarks, e.responses, e.densityRows, e.hits);
  ScoreHits(e.validityMarks, e.responses, e.hits, e.scores, e.shape.hitThreshold);
}

template <FixedLengths kFixed>
void Reproduce(Experiment& e, int generation) {
  const Shape& shape = e.shape;
  RecordGenerationBest(generation, e.scores.bestFitness, e.scores.bestIndex, e.populationSymbols, e.history,
                       ChromosomeLength(shape));
  SharedRandomSource random = e.Random();
  RouletteSelect<kFixed>(random, e.scores.fitness, e.totals, e.populationCodes, e.selectedCodes, e.parents, shape);
  std::swap(e.populationCodes, e.selectedCodes);
  // The scored generation is now the parents': its expressions and gene
  // tables stay, for the genes its children pass on unchanged.
  std::swap(e.expressions, e.parentExpressions);
  std::swap(e.geneTables, e.parentGeneTables);
  // The operators of several genes draw nothing at a count of 0, the classic's.
  ApplyOperators<kFixed>(random, e.populationCodes, shape);
  CodesToSymbols(e.populationCodes, e.populationSymbols, shape.Alphabet());
}

template <FixedLengths kFixed>
PassOutcome GenerationPassOf(Experiment& e, int generation) {
  *e.console.out << "Generation N: " << generation;
  EndLine(*e.console.out);
  if (generation >= 1) {
    RestoreElite(generation, e.history, e.populationSymbols, e.populationCodes, e.shape);
    // The best of the generation before, its parent, is still the scores' best.
    e.parents.front() = e.scores.bestIndex;
  }

  const PopulationGenes<Expression> population(e.expressions, e.shape.genes);
  TranslateChromosomes<kFixed>(e.populationSymbols, e.shape.head, population);
  const CoverageResult coverage = CheckTerminalCoverage(e.allocate, population, e.shape.Terminals(), e.shape.coverAll);
  if (coverage.failedAllocation) return ReportOutOfMemory(e, *coverage.failedAllocation);
  if (coverage.validCount == 0) return ReplacePopulation(e, generation, false);

  e.pCasosFitness = BuildFitnessCases(e.allocate, e.caseTable);
  if (!e.pCasosFitness) return ReportOutOfMemory(e, HeapArray::CasosFitness);
  const std::span<const FitnessCase, kCaseCount> cases(e.pCasosFitness.get(), kCaseCount);
  // pCasosFitness is a copy of the experiment's table, whose columns are known.
  const CaseColumns& columns = e.caseColumns;
  const Inheritance inherited{e.parents, e.parentExpressions, e.parentGeneTables};
  Evaluation evaluation = EvaluatePopulation(e.allocate, population, columns, e.validityMarks, e.responses,
                                             e.shape.linking, e.geneTables, inherited);
  if (evaluation.failedAllocation) return ReportOutOfMemory(e, *evaluation.failedAllocation);
  e.pRespostas = std::move(evaluation.pRespostas);

  ScoreFitness(e, population, generation);
  if (e.hooks.generationScored) e.hooks.generationScored(ViewOf(e, generation));
  const ReportOutcome report =
      WriteSolutionReport(e.scores.bestFitness, e.solutionReported, cases, ExpressionsOf(e, e.scores.bestIndex),
                          e.shape.linking, *e.resultsFile, AnswerStream(e.console), *e.console.out);
  if (report == ReportOutcome::Stop) return PassOutcome::Stopped;
  e.pRespostas.reset();
  e.pCasosFitness.reset();

  ComputeGenerationTotals(e.scores.fitness, e.totals);
  if (generation == 0) {
    if (!ScreenInitialGeneration(e.totals.meanFitness)) return ReplacePopulation(e, generation, true);
  } else if (e.totals.meanFitness == 0.0) {
    *e.resultsFile << "Popula\xE7\xE3o exclu\xED"
                      "da!";
    EndLine(*e.resultsFile);
    EndLine(*e.resultsFile);
    return PassOutcome::Extinct;
  }
  Reproduce<kFixed>(e, generation);
  return PassOutcome::Reproduced;
}

}  // namespace

GenerationPass GenerationPassFor(const Shape& shape) {
  const FixedLengths known = CompiledLengthsFor(shape);
  if (known == kClassicLengths) return GenerationPassOf<kClassicLengths>;
  if (known == kClassicPopulation) return GenerationPassOf<kClassicPopulation>;
  if (known == kClassicHead) return GenerationPassOf<kClassicHead>;
  return GenerationPassOf<kAnyLengths>;
}

PassOutcome RunGenerationPass(Experiment& e, int generation) { return e.generationPass(e, generation); }

}  // namespace gep
