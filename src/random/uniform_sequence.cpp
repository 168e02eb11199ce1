#include "random/uniform_sequence.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "random/raw_lanes.hpp"
#include "random/uniform_sequence_kernels.hpp"

namespace gep {
namespace {

template <int M>
std::uint32_t Reduced(std::uint32_t state) {
  return M == kUnreduced ? RawValue(state) : RawValue(state) % static_cast<std::uint32_t>(M);
}

// One step after another would wait on each multiplication of the chain: four
// raw values are worked out from one state instead, and only the state four
// steps on is carried. A group runs only while it cannot go past the last
// place: when it fills it, its last value is the last one kept.
template <int M>
std::uint32_t InterleavedSequence(std::uint32_t state, std::uint32_t low, std::uint32_t width, std::span<int> out) {
  constexpr int kGroup = 4;
  std::size_t count = 0;
  const std::size_t size = out.size();
  while (size - count >= kGroup) {
    std::array<std::uint32_t, kGroup> reduced;
    for (int k = 0; k < kGroup; ++k) reduced[static_cast<std::size_t>(k)] = Reduced<M>(kLaneJumps(k, state));
    // Every value is written at the next free place and kept only when accepted.
    for (const std::uint32_t r : reduced) {
      out[count] = static_cast<int>(r);
      count += r - low <= width;
    }
    state = kLaneJumps(kGroup - 1, state);
  }
  while (count < size) {
    state = Advance(state);
    const std::uint32_t r = Reduced<M>(state);
    out[count] = static_cast<int>(r);
    count += r - low <= width;
  }
  return state;
}

// One kernel for each modulus, in the order 10, 100, 1000, 10000, 32768.
constexpr SequenceKernels kInterleaved = {InterleavedSequence<10>, InterleavedSequence<100>, InterleavedSequence<1000>,
                                          InterleavedSequence<10000>, InterleavedSequence<kUnreduced>};

const SequenceKernels& KernelsOf(KernelPath path) {
  switch (path) {
    case KernelPath::kAvx512: return kWideSequences;
    case KernelPath::kAvx2: return kVectorSequences;
    default: return kInterleaved;
  }
}

std::uint32_t Run(const SequenceKernels& kernels, std::uint32_t state, int modulus, std::uint32_t low,
                  std::uint32_t width, std::span<int> out) {
  // Residues have 15 bits; so must the interval, for the vector comparison.
  if (low > 0x7FFFu || width > 0x7FFFu - low) std::abort();
  switch (modulus) {
    case 10: return kernels[0](state, low, width, out);
    case 100: return kernels[1](state, low, width, out);
    case 1000: return kernels[2](state, low, width, out);
    case 10000: return kernels[3](state, low, width, out);
    case kUnreduced: return kernels[4](state, low, width, out);
    default: std::abort();
  }
}

}  // namespace

std::uint32_t DrawAcceptedSequence(std::uint32_t state, int modulus, std::uint32_t low, std::uint32_t width,
                                   std::span<int> out, const Kernels& kernels) {
  return Run(KernelsOf(kernels.sequence), state, modulus, low, width, out);
}

std::uint32_t DrawAcceptedSequence(std::uint32_t state, int modulus, std::uint32_t low, std::uint32_t width,
                                   std::span<int> out) {
  // The choice is read once, not at every call.
  static const SequenceKernels& kernels = KernelsOf(ChosenKernels().sequence);
  return Run(kernels, state, modulus, low, width, out);
}

}  // namespace gep
