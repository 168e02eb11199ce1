#include "lab/records/chromosome_density.hpp"

#include <array>
#include <vector>

#include "expression/evaluate.hpp"
#include "expression/terminal_coverage.hpp"
#include "fitness/density_fitness.hpp"
#include "fitness/fitness_cases.hpp"
#include "fitness/scoring.hpp"
#include "genome/fixed_lengths.hpp"
#include "lab/common/lab_error.hpp"
#include "lab/records/chromosome_rule.hpp"

namespace gep::lab {

WordProgram ProgramOfChromosome(std::string_view chromosome, const Shape& shape) {
  if (chromosome.size() != static_cast<std::size_t>(ChromosomeLength(shape)))
    throw LabFailure("a chromosome of " + std::to_string(chromosome.size()) + " symbols is not " +
                     std::to_string(shape.genes) + " genes of head " + std::to_string(shape.head));
  std::vector<Expression> expressions(static_cast<std::size_t>(shape.genes));
  const PopulationGenes<Expression> genes(expressions, shape.genes);
  TranslateChromosomes<kAnyLengths>(chromosome, shape.head, genes);
  WordProgram program = ProgramOfGenes(expressions, shape.linking);
  // Two readings of one chromosome: should they ever part, a measurement
  // would be of some other rule than the chromosome's.
  if (RuleOfProgram(program) != RuleOfChromosome(chromosome, shape))
    throw LabFailure("the program of chromosome " + std::string(chromosome) + " computes another rule than it");
  return program;
}

int GenerationDensityFitness(std::string_view chromosome, const Shape& shape, std::uint32_t seed, int run,
                             int generation) {
  // A population of one through the stages a generation runs: the coverage
  // check and evaluation decide whether it is valid, as they do there.
  std::vector<Expression> expressions(static_cast<std::size_t>(shape.genes));
  const PopulationGenes<Expression> genes(expressions, shape.genes);
  TranslateChromosomes<kAnyLengths>(chromosome, shape.head, genes);
  if (CheckTerminalCoverage(MallocAllocator, genes, shape.Terminals(), shape.coverAll).failedAllocation)
    throw LabFailure("out of memory");
  const CaseColumns columns = ColumnsOf(MakeFitnessCaseTable(shape.target));
  std::array<char, 1> marks{};
  std::array<TruthTable, 1> responses{};
  if (EvaluatePopulation(MallocAllocator, genes, columns, marks, responses, shape.linking).failedAllocation)
    throw LabFailure("out of memory");
  std::vector<TruthTable> rows(static_cast<std::size_t>(shape.cells));
  DrawGenerationRows(shape, seed, run, generation, rows);
  std::array<int, 1> hits{};
  DensityHits(shape, genes, marks, responses, rows, hits);
  Scores scores;
  ScoreHits(marks, responses, hits, scores, shape.hitThreshold);
  return static_cast<int>(scores.fitness[0]);
}

}  // namespace gep::lab
