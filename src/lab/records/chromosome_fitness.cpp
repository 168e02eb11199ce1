#include "lab/records/chromosome_fitness.hpp"

#include <array>
#include <vector>

#include "expression/evaluate.hpp"
#include "expression/terminal_coverage.hpp"
#include "fitness/fitness_cases.hpp"
#include "fitness/scoring.hpp"
#include "genome/fixed_lengths.hpp"
#include "lab/common/lab_error.hpp"

namespace gep::lab {

int ChromosomeFitness(std::string_view chromosome, const Shape& shape) {
  // A population of one: the stages read every size from their spans.
  std::vector<Expression> expressions(static_cast<std::size_t>(shape.genes));
  const PopulationGenes<Expression> genes(expressions, shape.genes);
  TranslateChromosomes<kAnyLengths>(chromosome, shape.head, genes);
  if (CheckTerminalCoverage(MallocAllocator, genes, shape.Terminals(), shape.coverAll).failedAllocation)
    throw LabFailure("out of memory");
  const FitnessCaseTable cases = MakeFitnessCaseTable(shape.target);
  const CaseColumns columns = ColumnsOf(cases);
  std::array<char, 1> marks{};
  std::array<TruthTable, 1> responses{};
  if (EvaluatePopulation(MallocAllocator, genes, columns, marks, responses, shape.linking).failedAllocation)
    throw LabFailure("out of memory");
  Scores scores;
  ScoreGeneration(marks, responses, columns[kExpected], scores, shape.hitThreshold);
  return scores.bestFitness;
}

}  // namespace gep::lab
