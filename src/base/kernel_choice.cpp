#include "base/kernel_choice.hpp"

#include <cstdlib>

namespace gep {

Kernels KernelsFor(const CpuFeatures& use) {
  using enum KernelPath;
  Kernels k;
  k.codesToSymbols = use.avx2 ? kAvx2 : use.ssse3 ? kSsse3 : kPortable;
  k.translation = use.avx2 && use.popcnt ? kAvx2 : kPortable;
  k.evaluation = use.avx2 ? kAvx2 : kPortable;
  k.hitCount = use.popcnt ? kPopcnt : kPortable;
  k.skipAhead = use.avx2 ? kAvx2 : kPortable;
  k.sequence = !use.popcnt ? kPortable : use.avx512 ? kAvx512 : use.avx2 ? kAvx2 : kPortable;
  k.residues = use.avx512 ? kAvx512 : use.avx2 ? kAvx2 : kPortable;
  return k;
}

const Kernels& ChosenKernels() {
  static const Kernels chosen = KernelsFor(FeaturesToUse(std::getenv("GEP_PORTABLE"), DetectCpuFeatures()));
  return chosen;
}

}  // namespace gep
