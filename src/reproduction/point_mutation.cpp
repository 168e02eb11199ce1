#include "base/rules.hpp"
#include "reproduction/point_mutation.hpp"

#include <array>
#include <span>
#include <vector>

#include "random/residue_stream.hpp"

namespace gep {
namespace {

// Every position before any code.
void DrawPositions(SharedRandomSource& random, const Shape& shape, std::span<int> positions) {
  if (!MutationPositionIsSplit(shape)) return random.UniformSequence(1, PopulationPositions(shape), positions);
  const int gene = GeneLength(shape.head);
  for (int& p : positions) {
    const int individual = random.Uniform(0, shape.population - 1, 0);
    p = individual * gene + random.Uniform(0, gene - 1, 0) + 1;
  }
}

// The lowest code a position may take: any symbol in the head, terminals in the tail.
constexpr int LowestCode(int position, int head, int functionCount) { return position < head ? 1 : functionCount + 1; }

// Uniform(lo, hi, 0) at every position, drawn again while it gives the code
// already there. kLength is the chromosome length when known in advance (the
// classic 46), 0 otherwise: a constant makes the place in the chromosome a
// multiplication rather than a division, 200 times a generation.
template <int kLength>
void MutateFromStream(ResidueStream& stream, std::span<const int> positions, std::span<std::int32_t> codes,
                      const Shape& shape) {
  const int gene = kLength != 0 ? kLength : GeneLength(shape.head);
  const int head = shape.head, functions = shape.functionCount, hi = shape.SymbolCount();
  for (const int p : positions) {
    std::int32_t& code = codes[static_cast<std::size_t>(p - 1)];
    code = stream.DrawOtherThan(LowestCode(LocatePosition(p, gene).position, head, functions), hi, code);
  }
}

}  // namespace

void PointMutation(SharedRandomSource& random, std::span<std::int32_t> codes, const Shape& shape) {
  // The usual counts fit on the stack; a generation's worth of allocation
  // would cost more than the draws.
  constexpr std::size_t kOnStack = 1024;
  std::array<int, kOnStack> stacked;
  std::vector<int> heaped;
  const auto count = static_cast<std::size_t>(shape.mutations);
  if (count > kOnStack) heaped.resize(count);
  const std::span<int> positions = count > kOnStack ? std::span<int>(heaped) : std::span(stacked).first(count);
  DrawPositions(random, shape, positions);
  const int gene = GeneLength(shape.head);
  const int hi = shape.SymbolCount();
  if (hi < 10) {  // drawn modulo 10: no stream of residues below 100 applies
    for (const int p : positions) {
      std::int32_t& code = codes[static_cast<std::size_t>(p - 1)];
      const int lo = LowestCode(LocatePosition(p, gene).position, shape.head, shape.functionCount);
      int drawn;
      do drawn = random.Uniform(lo, hi, 0);
      while (drawn == code);
      code = drawn;
    }
    return;
  }
  // The new codes are all drawn below 100, one after another: their raw
  // values are worked out ahead in blocks.
  ResidueStream stream(random);
  if (gene == kGeneLength)
    MutateFromStream<kGeneLength>(stream, positions, codes, shape);
  else
    MutateFromStream<0>(stream, positions, codes, shape);
}

}  // namespace gep
