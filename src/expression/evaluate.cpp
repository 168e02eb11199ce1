#include "expression/evaluate.hpp"

#include <vector>

#include "base/kernel_choice.hpp"
#include "expression/evaluate_steps.hpp"

namespace gep {
namespace {

// The node of every slot of the grid, kEmptyChild for "#"; then, for each
// parent level from the last but one (14 in the classic) up to 0, the
// cursors: every function takes the next slots of the level below,
// continuing into the level after it past slot 25.
void WireByCursors(const Expression& e, ChildWiring& children) {
  const LevelSizes sizes = LevelSizesOf(e);
  const int levels = LevelsOf(e);
  const int levelSlots = levels * kLevelWidth;
  std::array<std::uint8_t, kMaxLevels * kLevelWidth> slotNode;
  slotNode.fill(kEmptyChild);
  int begin = 0;
  for (int level = 0; level < levels; ++level) {
    for (int j = 0; j < sizes[level]; ++j) slotNode[level * kLevelWidth + j] = static_cast<std::uint8_t>(begin + j);
    begin += sizes[level];
  }
  const auto node = [&](int slot) { return slot < levelSlots ? slotNode[slot] : kEmptyChild; };
  for (int parentLevel = levels - 2; parentLevel >= 0; --parentLevel) {
    int parent = parentLevel * kLevelWidth;
    int child = parent + kLevelWidth;
    while (node(child) != kEmptyChild) {
      while (node(parent) != kEmptyChild && Arity(e.nodes[node(parent)]) == 0) ++parent;
      if (node(parent) == kEmptyChild) break;
      const std::uint8_t function = node(parent);
      const int arity = Arity(e.nodes[function]);
      for (int k = 0; k < arity; ++k) children[function][k] = node(child + k);
      child += arity;
      ++parent;
    }
  }
}

// Without a capped level the cursors give every function the next unread
// nodes in breadth-first order, as the translation recorded them.
void WireBreadthFirst(const Expression& e, ChildWiring& children) {
  for (int f = 0; f < e.functionCount; ++f) {
    const int node = e.functionNode[f];
    for (int k = 0; k < Arity(e.nodes[node]); ++k)
      children[node][k] = static_cast<std::uint8_t>(e.firstArgument[f] + k);
  }
}

// Without AVX2, one pair after the other.
void EvaluateTwoPairs(std::span<const Expression* const, 4> e, ValueTable& values,
                      std::span<TruthTable* const, 4> table) {
  EvaluatePair(*e[0], *e[1], values, *table[0], *table[1]);
  EvaluatePair(*e[2], *e[3], values, *table[2], *table[3]);
}

void EvaluateIndividualsPortable(const Individuals& all, const CellValues& cells, ValueTable& values) {
  EvaluateIndividuals<SameNodes, EvaluatePair, EvaluateTwoPairs, EvaluatePair, EvaluateTwoPairs, EvaluatePair,
                      EvaluateTwoPairs>(all, cells, values);
}

}  // namespace

void EvaluateGenesPortable(const GenesToEvaluate& genes) { EvaluateGenesWith<EvaluateIndividualsPortable>(genes); }

ChildWiring WireChildren(const Expression& e) {
  ChildWiring children;
  for (auto& c : children) c.fill(kEmptyChild);
  if (e.capped) WireByCursors(e, children);
  else WireBreadthFirst(e, children);
  return children;
}

Evaluation EvaluatePopulation(const Allocator& allocate, PopulationGenes<const Expression> population,
                              const CaseColumns& columns, std::span<char> marks, std::span<TruthTable> responses,
                              char linking, std::span<TruthTable> geneTables, const Inheritance& inherited,
                              const Kernels& kernels) {
  auto table = AllocateTable<std::uint16_t>(allocate, HeapArray::Respostas, population.Individuals() * kCaseCount);
  if (!table) return {nullptr, HeapArray::Respostas};
  // Callers that keep no gene tables still need room for them.
  std::vector<TruthTable> ownTables(geneTables.empty() ? population.expressions.size() : 0);
  const GenesToEvaluate genes{population.expressions,
                              population.genes,
                              linking,
                              columns,
                              marks,
                              responses,
                              geneTables.empty() ? std::span(ownTables) : geneTables,
                              inherited};
  if (kernels.evaluation == KernelPath::kAvx2) EvaluateGenesAvx2(genes);
  else EvaluateGenesPortable(genes);
  return {std::move(table), std::nullopt};
}

bool SameExpressed(const Expression& a, const Expression& b) { return SameNodes(a, b); }

TruthTable LinkTruthTables(std::span<const TruthTable> genes, char linking) {
  TruthTable joined = genes.front();
  for (std::size_t g = 1; g < genes.size(); ++g) joined = Link(PolynomialOf(linking), joined, genes[g]);
  return joined;
}

}  // namespace gep
