#include "reproduction/point_mutation.hpp"
#include "base/rules.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <span>
#include <vector>

#include "random/residue_stream.hpp"

namespace gep {
namespace {

// The usual counts fit on the stack; a generation's worth of allocation
// would cost more than the draws.
constexpr std::size_t kOnStack = 1024;

// Every position before any code.
void DrawPositions(SharedRandomSource& random, const Shape& shape, std::span<int> positions) {
  if (!MutationPositionIsSplit(shape)) return random.UniformSequence(MutationPositions(shape), positions);
  const int chromosome = ChromosomeLength(shape);
  const DrawRange individuals = MutationIndividuals(shape), inChromosome = MutationPositionsInChromosome(shape);
  for (int& p : positions) {
    const int individual = random.Uniform(individuals, 0);
    p = individual * chromosome + random.Uniform(inChromosome, 0) + 1;
  }
}

// The place within its gene of every position counted from 0: the remainder
// by the gene's length, a multiplication by its reciprocal rather than a
// division at every draw. The genes of a chromosome follow one another, so
// the place in the chromosome need not be found first. Exact for positions
// below 2^20 and lengths below 2^20: the reciprocal, rounded up, errs by less
// than 2^-40 per unit, less than a remainder's distance to the next integer.
class GeneLengthDivision {
 public:
  explicit GeneLengthDivision(int length)
      : length_(static_cast<std::uint64_t>(length)), reciprocal_(((std::uint64_t{1} << 40) + length_ - 1) / length_) {}
  int operator()(int position) const {
    const auto p = static_cast<std::uint64_t>(position);
    return static_cast<int>(p - (p * reciprocal_ >> 40) * length_);
  }

 private:
  std::uint64_t length_, reciprocal_;
};
static_assert(kMaxPopulationSize * kMaxGenes * kMaxGeneLength < (1 << 20));

// Uniform(lo, hi, 0) at every position, drawn again while it gives the code
// already there. kLength is the chromosome length of one gene when known in
// advance (the classic 46), 0 otherwise: a constant makes the place in the
// chromosome a multiplication rather than a division. Every position's
// interval, head or tail, is found first, in a loop of its own that has no
// draw to wait for; the draws then name it by its bits' offset in the stream.
template <int kLength>
void MutateFromStream(ResidueStream& stream, std::span<const int> positions, std::span<Code> codes,
                      const Shape& shape) {
  const DrawRange head = MutationCodes(0, shape), tail = MutationCodes(shape.head, shape);
  // A new stream has a slot for each of the two.
  const int headSlot = stream.SlotOf(head.lo, head.hi), tailSlot = stream.SlotOf(tail.lo, tail.hi);
  assert(headSlot != ResidueStream::kNoSlot && tailSlot != ResidueStream::kNoSlot);
  const auto headBits = static_cast<std::uint16_t>(ResidueStream::BitsOffset(headSlot));
  const auto tailBits = static_cast<std::uint16_t>(ResidueStream::BitsOffset(tailSlot));
  const int headLength = shape.head;
  const GeneLengthDivision inGeneOf(GeneLength(shape.head));
  std::array<std::uint16_t, kOnStack> bits;
  int taken = stream.Taken();
  for (std::size_t begin = 0; begin < positions.size(); begin += kOnStack) {
    const std::span<const int> part = positions.subspan(begin, std::min(kOnStack, positions.size() - begin));
    if constexpr (kLength != 0) {
      ChooseByPlace<kLength>(part, headLength, headBits, tailBits, bits);
    } else {
      for (std::size_t i = 0; i < part.size(); ++i) bits[i] = inGeneOf(part[i] - 1) < headLength ? headBits : tailBits;
    }
    for (std::size_t i = 0; i < part.size(); ++i) {
      // Positions count from 1: the one past the position, then back, keeps
      // the 1 in the address.
      Code& code = *(codes.data() + part[i] - 1);
      code = static_cast<Code>(stream.DrawOtherThanAt(bits[i], code, taken));
    }
  }
  stream.Take(taken);
}

}  // namespace

template <FixedLengths kFixed>
void PointMutation(SharedRandomSource& random, std::span<Code> codes, const Shape& shape) {
  assert(Fits(kFixed, shape));
  std::array<int, kOnStack> stacked;
  std::vector<int> heaped;
  const auto count = static_cast<std::size_t>(shape.mutations);
  if (count > kOnStack) heaped.resize(count);
  const std::span<int> positions = count > kOnStack ? std::span<int>(heaped) : std::span(stacked).first(count);
  DrawPositions(random, shape, positions);
  if (shape.SymbolCount() < 10) {  // drawn modulo 10: no stream of residues below 100 applies
    for (const int p : positions) {
      Code& code = codes[static_cast<std::size_t>(p - 1)];
      const DrawRange range = MutationCodes(PositionInGene(p, shape), shape);
      int drawn;
      do drawn = random.Uniform(range, 0);
      while (drawn == code);
      code = static_cast<Code>(drawn);
    }
    return;
  }
  // The new codes are all drawn below 100, one after another: their raw
  // values are worked out ahead in blocks.
  ResidueStream stream(random);
  MutateFromStream<kFixedGeneLength<kFixed>>(stream, positions, codes, shape);
}

template void PointMutation<kClassicLengths>(SharedRandomSource&, std::span<Code>, const Shape&);
template void PointMutation<kClassicPopulation>(SharedRandomSource&, std::span<Code>, const Shape&);
template void PointMutation<kClassicHead>(SharedRandomSource&, std::span<Code>, const Shape&);
template void PointMutation<kAnyLengths>(SharedRandomSource&, std::span<Code>, const Shape&);

}  // namespace gep
