#include "base/kernel_choice.hpp"

#include <cstdlib>

namespace gep {

Kernels KernelsFor(const CpuFeatures& use) {
  const auto pick = [](bool avx512, bool avx2, bool other, KernelPath otherPath) {
    if (avx512) return KernelPath::kAvx512;
    if (avx2) return KernelPath::kAvx2;
    return other ? otherPath : KernelPath::kPortable;
  };
  Kernels k;
  k.codesToSymbols = pick(false, use.avx2, use.ssse3, KernelPath::kSsse3);
  k.translation = pick(false, use.avx2 && use.popcnt, false, KernelPath::kPortable);
  k.evaluation = pick(false, use.avx2, false, KernelPath::kPortable);
  k.hitCount = pick(false, false, use.popcnt, KernelPath::kPopcnt);
  k.skipAhead = pick(false, use.avx2, false, KernelPath::kPortable);
  k.sequence = pick(use.avx512 && use.popcnt, use.avx2 && use.popcnt, false, KernelPath::kPortable);
  k.residues = pick(use.avx512, use.avx2, false, KernelPath::kPortable);
  return k;
}

const Kernels& ChosenKernels() {
  static const Kernels chosen = KernelsFor(FeaturesToUse(std::getenv("GEP_PORTABLE"), DetectCpuFeatures()));
  return chosen;
}

}  // namespace gep
