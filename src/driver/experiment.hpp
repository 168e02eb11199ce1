// Everything one execution of the experiment owns, passed to the stages that
// need it. Experiments share nothing, so several can run side by side.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "base/console.hpp"
#include "base/heap_arrays.hpp"
#include "base/results_file.hpp"
#include "base/rules.hpp"
#include "expression/evaluate.hpp"
#include "expression/translation.hpp"
#include "fitness/fitness_cases.hpp"
#include "fitness/scoring.hpp"
#include "gep.hpp"
#include "random/shared_random_source.hpp"
#include "reproduction/selection.hpp"

namespace gep {

// What an observer sees of a scored generation, valid during the call only.
struct ScoredGeneration {
  int run = 0;
  int generation = 0;
  int bestFitness = 0;
  int bestIndex = 0;                      // the last of the fittest
  std::span<const char> bestSymbols;      // the best individual's chromosome
  std::span<const Expression> bestGenes;  // its expressions, one per gene
  char linking = 0;                       // what joins them when there are several
};

// Optional observers for tools that study the experiment; the program sets none.
struct ExperimentHooks {
  // After the scoring of every pass.
  std::function<void(const ScoredGeneration&)> generationScored;
  // A pass of generation g is started again with a fresh population; `scored` is
  // false when no expression was valid, true when generation 0 had no fitness.
  std::function<void(int run, int generation, bool scored)> populationReplaced;
};

enum class PassOutcome;
struct Experiment;
using GenerationPass = PassOutcome (*)(Experiment&, int generation);

struct Experiment {
  // Every table gets one entry per individual of the shape.
  explicit Experiment(const Shape& experimentShape);

  // The numbers of this experiment: the classic ones unless a variant is studied.
  const Shape shape;
  // The generation pass compiled for the shape's lengths, chosen here once.
  const GenerationPass generationPass;
  // The fitness cases of the shape's target, and their columns.
  const FitnessCaseTable caseTable;
  const CaseColumns caseColumns;

  // The program wiring: console, how the results file opens, the allocator.
  Console console{};
  OpenResultsFile openResultsFile = OpenForAppending;
  Allocator allocate = MallocAllocator;
  ExperimentHooks hooks{};

  std::uint32_t generator = 0;          // the state behind every SharedRandomSource of this experiment
  std::uint32_t seed = 0;               // as started: the density task's rows are drawn from it
  std::vector<TruthTable> densityRows;  // with density fitness, the generation's rows, one word per cell
  std::vector<int> hits;                // with density fitness, the rows each individual classifies
  std::string fileName;
  std::unique_ptr<std::ostream> resultsFile;  // may be in a failed state
  bool resultsFileOpened = false;

  std::vector<Code> populationCodes;  // one chromosome after another
  std::vector<Code> selectedCodes;    // selection fills it, then it becomes populationCodes
  std::vector<char> populationSymbols;
  std::vector<Expression> expressions;  // one per gene, each individual's genes in order
  std::vector<char> validityMarks;
  HeapTable<FitnessCase> pCasosFitness;
  HeapTable<std::uint16_t> pRespostas;
  std::vector<TruthTable> responses;
  std::vector<TruthTable> geneTables;  // one per gene, of the valid individuals
  // What the scored generation leaves to the next: each individual's parent
  // (kNoParent in a new population), and the parents' expressions and gene
  // truth tables, which the genes they pass on unchanged keep.
  std::vector<std::int32_t> parents;
  std::vector<Expression> parentExpressions;
  std::vector<TruthTable> parentGeneTables;
  Scores scores{};
  GenerationTotals totals{};
  RunHistory history{};

  int run = 0;
  bool solutionReported = false;
  int successfulRuns = 0;

  SharedRandomSource Random() { return SharedRandomSource(generator); }
};

}  // namespace gep
