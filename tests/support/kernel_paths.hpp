// The paths a random kernel can take on this processor, each as the features
// that select it: the portable one always, the AVX2 one and the AVX-512 one
// where the processor has them. Tests that compare the paths run them all.
#pragma once

#include <string>
#include <vector>

#include "base/cpu_features.hpp"

namespace gep::test_support {

struct KernelPath {
  std::string name;
  CpuFeatures use;
};

inline std::vector<KernelPath> KernelPaths() {
  const CpuFeatures detected = DetectCpuFeatures();
  std::vector<KernelPath> paths = {{"portable", CpuFeatures{}}};
  if (detected.avx2 && detected.popcnt) {
    CpuFeatures avx2 = detected;
    avx2.avx512 = false;
    paths.push_back({"AVX2", avx2});
  }
  if (detected.avx512) paths.push_back({"AVX-512", detected});
  return paths;
}

}  // namespace gep::test_support
