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
  const std::array<std::string_view, 1> one = {chromosome};
  return ChromosomeFitnesses(one, shape).front();
}

std::vector<int> ChromosomeFitnesses(std::span<const std::string_view> chromosomes, const Shape& shape) {
  if (chromosomes.empty()) return {};
  // The stages read every size from their spans; the population is these chromosomes.
  std::string symbols;
  for (const std::string_view chromosome : chromosomes) symbols += chromosome;
  std::vector<Expression> expressions(chromosomes.size() * static_cast<std::size_t>(shape.genes));
  const PopulationGenes<Expression> genes(expressions, shape.genes);
  TranslateChromosomes<kAnyLengths>(symbols, shape.head, genes);
  if (CheckTerminalCoverage(MallocAllocator, genes, shape.Terminals(), shape.coverAll).failedAllocation)
    throw LabFailure("out of memory");
  const FitnessCaseTable cases = MakeFitnessCaseTable(shape.target);
  const CaseColumns columns = ColumnsOf(cases);
  std::vector<char> marks(chromosomes.size());
  std::vector<TruthTable> responses(chromosomes.size());
  if (EvaluatePopulation(MallocAllocator, genes, columns, marks, responses, shape.linking).failedAllocation)
    throw LabFailure("out of memory");
  Scores scores;
  ScoreGeneration(marks, responses, columns[kExpected], scores, shape.hitThreshold);
  std::vector<int> fitness;
  fitness.reserve(scores.fitness.size());
  for (const double f : scores.fitness) fitness.push_back(static_cast<int>(f));
  return fitness;
}

}  // namespace gep::lab
