// Every choice of kernels this processor can run, each as a table to hand the
// kernels: the portable one always, then those its features allow. Together
// they run every implementation of every kernel the processor has, so tests
// that compare the paths iterate them.
#pragma once

#include <string>
#include <vector>

#include "base/cpu_features.hpp"
#include "base/kernel_choice.hpp"

namespace gep::test_support {

struct KernelSet {
  std::string name;
  Kernels kernels;
};

inline std::vector<KernelSet> KernelSets() {
  const CpuFeatures detected = DetectCpuFeatures();
  std::vector<KernelSet> sets = {{"portable", Kernels{}}};
  // The paths below AVX2: SSSE3 for codes to symbols, POPCNT for the hit counts.
  if (detected.ssse3 || detected.popcnt)
    sets.push_back({"SSSE3 and POPCNT", KernelsFor({.ssse3 = detected.ssse3, .popcnt = detected.popcnt})});
  if (detected.avx2) {
    CpuFeatures avx2 = detected;
    avx2.avx512 = false;
    sets.push_back({"AVX2", KernelsFor(avx2)});
  }
  if (detected.avx512) sets.push_back({"AVX-512", KernelsFor(detected)});
  return sets;
}

}  // namespace gep::test_support
