#include "lab/records/chromosome_rule.hpp"

#include <array>
#include <vector>

#include "expression/evaluate.hpp"
#include "genome/fixed_lengths.hpp"
#include "lab/common/lab_error.hpp"

namespace gep::lab {

Rule RuleOfChromosome(std::string_view chromosome, const Shape& shape) {
  // Evaluated on the patterns in rule-number order, case n being pattern n,
  // the answer's bits are the rule's outputs as they stand.
  CaseColumns columns{};
  for (int cell = 0; cell < kCellCount; ++cell)
    for (int n = 0; n < kPatternCount; ++n)
      if (CellValue(n, cell)) columns[static_cast<std::size_t>(cell)].Set(n);

  // A population of one, unchecked for coverage: the rule of the expression
  // itself, whether or not a generation would have evaluated it.
  std::vector<Expression> expressions(static_cast<std::size_t>(shape.genes));
  const PopulationGenes<Expression> genes(expressions, shape.genes);
  TranslateChromosomes<kAnyLengths>(chromosome, shape.head, genes);
  std::array<char, 1> marks{};
  std::array<TruthTable, 1> responses{};
  if (EvaluatePopulation(MallocAllocator, genes, columns, marks, responses, shape.linking).failedAllocation)
    throw LabFailure("out of memory");
  return {responses[0].low, responses[0].high};
}

}  // namespace gep::lab
