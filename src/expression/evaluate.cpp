#include "expression/evaluate.hpp"

#include "genome/alphabet.hpp"

namespace gep {
namespace {

constexpr std::uint8_t kZeroNode = kEmptyChild;


void WireByCursors(const Expression& e, ChildWiring& children) {
  std::array<std::uint8_t, kLevelSlots> slotNode;
  slotNode.fill(kZeroNode);
  int begin = 0;
  for (int level = 0; level < kLevels; ++level) {
    for (int j = 0; j < e.levelSize[level]; ++j) slotNode[level * kLevelWidth + j] = static_cast<std::uint8_t>(begin + j);
    begin += e.levelSize[level];
  }
  const auto node = [&](int slot) { return slot < kLevelSlots ? slotNode[slot] : kZeroNode; };
  for (int parentLevel = kLevels - 2; parentLevel >= 0; --parentLevel) {
    int parent = parentLevel * kLevelWidth;
    int child = parent + kLevelWidth;
    while (node(child) != kZeroNode) {
      while (node(parent) != kZeroNode && Arity(e.nodes[node(parent)]) == 0) ++parent;
      if (node(parent) == kZeroNode) break;
      const std::uint8_t function = node(parent);
      const int arity = Arity(e.nodes[function]);
      for (int k = 0; k < arity; ++k) children[function][k] = node(child + k);
      child += arity;
      ++parent;
    }
  }
}

// Without a capped level the cursors give every function the next unread nodes
// in breadth-first order.
void WireBreadthFirst(const Expression& e, ChildWiring& children) {
  int next = 1;
  for (int i = 0; i < e.nodeCount; ++i) {
    const int arity = Arity(e.nodes[i]);
    for (int k = 0; k < arity; ++k) children[i][k] = static_cast<std::uint8_t>(next + k);
    next += arity;
  }
}

}  // namespace

ChildWiring WireChildren(const Expression& e) {
  ChildWiring children;
  if (e.capped) {
    for (auto& c : children) c.fill(kEmptyChild);
    WireByCursors(e, children);
  } else {
    WireBreadthFirst(e, children);
  }
  return children;
}

TruthTable EvaluateExpression(const Expression& e, const CaseColumns& columns) {
  const ChildWiring children = WireChildren(e);
  std::array<TruthTable, kGeneLength + 1> v;
  v[kZeroNode] = TruthTable{};
  // Children always stand on later levels, so later positions come first.
  for (int i = e.nodeCount - 1; i >= 0; --i) {
    const auto& c = children[i];
    switch (e.nodes[i]) {
      case 'c': v[i] = columns[0]; break;
      case 'b': v[i] = columns[1]; break;
      case 'a': v[i] = columns[2]; break;
      case 'u': v[i] = columns[3]; break;
      case '1': v[i] = columns[4]; break;
      case '2': v[i] = columns[5]; break;
      case '3': v[i] = columns[6]; break;
      case 'N': v[i] = ~v[c[0]]; break;
      case 'A': v[i] = v[c[0]] & v[c[1]]; break;
      case 'O': v[i] = v[c[0]] | v[c[1]]; break;
      case 'X': v[i] = v[c[0]] ^ v[c[1]]; break;
      case 'D': v[i] = ~(v[c[0]] & v[c[1]]); break;
      case 'R': v[i] = ~(v[c[0]] | v[c[1]]); break;
      case 'I': v[i] = (v[c[0]] & v[c[1]]) | (~v[c[0]] & v[c[2]]); break;
      case 'M': v[i] = (v[c[0]] & v[c[1]]) | (v[c[0]] & v[c[2]]) | (v[c[1]] & v[c[2]]); break;
      default: v[i] = TruthTable{}; break;
    }
  }
  return v[0];
}

Evaluation EvaluatePopulation(const Allocator& allocate, const ExpressionLevels& levels,
                              const CaseColumns& columns, ValidityMarks& marks,
                              ResponseTables& responses) {
  marks.fill(kValidMark);
  auto table = AllocateTable<std::uint16_t>(allocate, HeapArray::Respostas,
                                            static_cast<std::size_t>(kPopulationSize) * kCaseCount);
  if (!table) return {nullptr, HeapArray::Respostas};
  for (int i = 0; i < kPopulationSize; ++i) {
    if (!HasRoot(levels[i])) {
      marks[i] = kRejectedMark;
      continue;
    }
    responses[i] = EvaluateExpression(levels[i], columns);
    std::uint16_t* row = table.get() + i * kCaseCount;
    for (int k = 0; k < 64; ++k) row[k] = static_cast<std::uint16_t>((responses[i].low >> k) & 1u);
    for (int k = 0; k < 64; ++k) row[64 + k] = static_cast<std::uint16_t>((responses[i].high >> k) & 1u);
  }
  return {std::move(table), std::nullopt};
}

}  // namespace gep
