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

namespace {

// Values by character: the seven cells, and 0 for everything else.
using CellValues = std::array<TruthTable, kCellCount + 1>;

constexpr std::array<std::uint8_t, 256> kCellOf = [] {
  std::array<std::uint8_t, 256> cell{};
  cell.fill(kCellCount);
  const char names[] = "cbau123";
  for (int k = 0; k < kCellCount; ++k) cell[static_cast<unsigned char>(names[k])] = static_cast<std::uint8_t>(k);
  return cell;
}();

CellValues CellValuesOf(const CaseColumns& columns) {
  CellValues cells{};
  std::copy_n(columns.begin(), kCellCount, cells.begin());
  return cells;
}

TruthTable Apply(char function, TruthTable x, TruthTable y, TruthTable z) {
  switch (function) {
    case 'N': return ~x;
    case 'A': return x & y;
    case 'O': return x | y;
    case 'X': return x ^ y;
    case 'D': return ~(x & y);
    case 'R': return ~(x | y);
    case 'I': return (x & y) | (~x & z);
    case 'M': return (x & y) | (x & z) | (y & z);
    default: return TruthTable{};
  }
}

using NodeValues = std::array<TruthTable, kGeneLength + 3>;

void LoadTerminals(const Expression& e, const CellValues& cells, NodeValues& v) {
  for (int i = 0; i < e.nodeCount; ++i) v[i] = cells[kCellOf[static_cast<unsigned char>(e.nodes[i])]];
}

TruthTable EvaluateWired(const Expression& e, const CellValues& cells) {
  const ChildWiring children = WireChildren(e);
  NodeValues v;
  LoadTerminals(e, cells, v);
  v[kZeroNode] = TruthTable{};
  for (int i = e.nodeCount - 1; i >= 0; --i) {
    if (Arity(e.nodes[i]) == 0) continue;
    const auto& c = children[i];
    v[i] = Apply(e.nodes[i], v[c[0]], v[c[1]], v[c[2]]);
  }
  return v[0];
}

// Every function as a sum (XOR) of products of its arguments, so that all of
// them take the same branch-free path: f = k0 ^ k1 x ^ k2 y ^ k3 z ^ k4 xy ^ k5 xz ^ k6 yz.
struct Polynomial {
  std::array<std::uint64_t, 7> k;
};

constexpr std::array<Polynomial, 256> kPolynomials = [] {
  constexpr std::uint64_t one = ~std::uint64_t{0};
  std::array<Polynomial, 256> table{};
  const auto set = [&](char f, std::array<int, 7> terms) {
    for (int t = 0; t < 7; ++t) table[static_cast<unsigned char>(f)].k[t] = terms[t] ? one : 0;
  };
  set('N', {1, 1, 0, 0, 0, 0, 0});  // 1 ^ x
  set('A', {0, 0, 0, 0, 1, 0, 0});  // xy
  set('O', {0, 1, 1, 0, 1, 0, 0});  // x ^ y ^ xy
  set('X', {0, 1, 1, 0, 0, 0, 0});  // x ^ y
  set('D', {1, 0, 0, 0, 1, 0, 0});  // 1 ^ xy
  set('R', {1, 1, 1, 0, 1, 0, 0});  // 1 ^ x ^ y ^ xy
  set('I', {0, 0, 0, 1, 1, 1, 0});  // z ^ xy ^ xz
  set('M', {0, 0, 0, 0, 1, 1, 1});  // xy ^ xz ^ yz
  return table;
}();

inline std::uint64_t ApplyPolynomial(const Polynomial& p, std::uint64_t x, std::uint64_t y, std::uint64_t z) {
  return p.k[0] ^ (p.k[1] & x) ^ (p.k[2] & y) ^ (p.k[3] & z) ^ (p.k[4] & x & y) ^ (p.k[5] & x & z) ^
         (p.k[6] & y & z);
}

// Breadth-first wiring without a table: walking back from the end, the first
// child of node i is the node count less the arities of nodes i.. .
TruthTable EvaluateBreadthFirst(const Expression& e, const CellValues& cells) {
  NodeValues v;
  LoadTerminals(e, cells, v);
  // Arguments past the last node are never used, but they are read.
  v[e.nodeCount] = v[e.nodeCount + 1] = v[e.nodeCount + 2] = TruthTable{};
  int child = e.nodeCount;
  for (int i = e.functionEnd - 1; i >= 0; --i) {
    const auto symbol = static_cast<unsigned char>(e.nodes[i]);
    child -= kArity[symbol];
    const Polynomial& p = kPolynomials[symbol];
    const TruthTable x = v[child], y = v[child + 1], z = v[child + 2];
    const TruthTable result{ApplyPolynomial(p, x.low, y.low, z.low), ApplyPolynomial(p, x.high, y.high, z.high)};
    if (kArity[symbol] != 0) v[i] = result;
  }
  return v[0];
}

TruthTable Evaluate(const Expression& e, const CellValues& cells) {
  return e.capped ? EvaluateWired(e, cells) : EvaluateBreadthFirst(e, cells);
}

// The 16 response values of the 8 cases behind one byte of a truth table.
constexpr std::array<std::array<std::uint16_t, 8>, 256> kByteResponses = [] {
  std::array<std::array<std::uint16_t, 8>, 256> table{};
  for (int byte = 0; byte < 256; ++byte)
    for (int bit = 0; bit < 8; ++bit) table[byte][bit] = static_cast<std::uint16_t>((byte >> bit) & 1);
  return table;
}();

void WriteResponses(TruthTable t, std::uint16_t* row) {
  for (int b = 0; b < 8; ++b) {
    std::copy_n(kByteResponses[(t.low >> (8 * b)) & 0xFF].begin(), 8, row + 8 * b);
    std::copy_n(kByteResponses[(t.high >> (8 * b)) & 0xFF].begin(), 8, row + 64 + 8 * b);
  }
}

}  // namespace

TruthTable EvaluateExpression(const Expression& e, const CaseColumns& columns) {
  return Evaluate(e, CellValuesOf(columns));
}

Evaluation EvaluatePopulation(const Allocator& allocate, const ExpressionLevels& levels,
                              const CaseColumns& columns, ValidityMarks& marks,
                              ResponseTables& responses) {
  marks.fill(kValidMark);
  auto table = AllocateTable<std::uint16_t>(allocate, HeapArray::Respostas,
                                            static_cast<std::size_t>(kPopulationSize) * kCaseCount);
  if (!table) return {nullptr, HeapArray::Respostas};
  const CellValues cells = CellValuesOf(columns);
  for (int i = 0; i < kPopulationSize; ++i) {
    if (!HasRoot(levels[i])) {
      marks[i] = kRejectedMark;
      continue;
    }
    responses[i] = Evaluate(levels[i], cells);
    WriteResponses(responses[i], table.get() + i * kCaseCount);
  }
  return {std::move(table), std::nullopt};
}

}  // namespace gep
