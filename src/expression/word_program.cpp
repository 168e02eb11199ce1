#include "expression/word_program.hpp"

#include <stdexcept>

#include "expression/evaluate.hpp"
#include "expression/word_steps.hpp"
#include "genome/alphabet.hpp"

namespace gep {
namespace {

// The argument a node stands for once the steps before it are written.
WordArgument CellArgument(char letter) {
  for (int k = 0; k < kCellCount; ++k)
    if (kCellLetters[static_cast<std::size_t>(k)] == letter) return static_cast<WordArgument>(k);
  return kZeroArgument;
}

// Steps of `from` appended to `to`, its results renumbered.
WordArgument Append(const WordProgram& from, WordProgram& to) {
  const auto offset = static_cast<WordArgument>(to.steps.size());
  const auto moved = [offset](WordArgument a) { return a >= kFirstResult ? static_cast<WordArgument>(a + offset) : a; };
  for (WordStep step : from.steps) {
    for (WordArgument& a : step.arguments) a = moved(a);
    to.steps.push_back(step);
  }
  return moved(from.root);
}

}  // namespace

void StepWordsPortable(const WordProgram& program, std::span<const TruthTable> withMargins,
                       std::span<TruthTable> next) {
  PassOverCells(program, withMargins, next);
}

WordProgram ProgramOfExpression(const Expression& e) {
  WordProgram program;
  if (!HasRoot(e)) return program;
  // Children stand on later levels, so from the last node back every
  // argument is known before its function.
  const ChildWiring children = WireChildren(e);
  std::array<WordArgument, kMaxGeneLength + 1> argumentOf{};
  argumentOf[kEmptyChild] = kZeroArgument;
  for (int i = e.nodeCount - 1; i >= 0; --i) {
    const char letter = e.nodes[static_cast<std::size_t>(i)];
    const int arity = Arity(letter);
    if (arity == 0) {
      argumentOf[static_cast<std::size_t>(i)] = CellArgument(letter);
      continue;
    }
    WordStep step{letter};
    for (int k = 0; k < arity; ++k)
      step.arguments[static_cast<std::size_t>(k)] =
          argumentOf[children[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]];
    argumentOf[static_cast<std::size_t>(i)] = static_cast<WordArgument>(kFirstResult + program.steps.size());
    program.steps.push_back(step);
  }
  program.root = argumentOf[0];
  return program;
}

WordProgram ProgramOfGenes(std::span<const Expression> genes, char linking) {
  WordProgram program;
  program.root = Append(ProgramOfExpression(genes.front()), program);
  for (std::size_t g = 1; g < genes.size(); ++g) {
    const WordArgument gene = Append(ProgramOfExpression(genes[g]), program);
    program.steps.push_back({linking, {program.root, gene, kZeroArgument}});
    program.root = static_cast<WordArgument>(kFirstResult + program.steps.size() - 1);
  }
  return program;
}

void StepWords(const WordProgram& program, std::span<const TruthTable> withMargins, std::span<TruthTable> next,
               const Kernels& kernels) {
  if (withMargins.size() != next.size() + 6)
    throw std::invalid_argument("a pass needs three cells of margin each side");
  if (kernels.evaluation == KernelPath::kAvx2) StepWordsAvx2(program, withMargins, next);
  else StepWordsPortable(program, withMargins, next);
}

Rule RuleOfProgram(const WordProgram& program) {
  // One cell whose seven neighbours are the columns of the 128 patterns.
  std::array<TruthTable, kCellCount> columns{};
  for (int n = 0; n < kPatternCount; ++n)
    for (int k = 0; k < kCellCount; ++k)
      if (CellValue(n, k)) columns[static_cast<std::size_t>(k)].Set(n);
  std::array<TruthTable, 1> answer{};
  StepWords(program, columns, answer, Kernels{});
  return Rule{answer[0].low, answer[0].high};
}

}  // namespace gep
