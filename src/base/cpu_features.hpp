// Which processor features the kernels may use (base/kernel_choice.hpp turns
// them into the choice of each kernel). The environment variable
// GEP_PORTABLE=1 switches every feature off, so that the portable code can be
// run, and compared with the fast code, on any machine.
#pragma once

namespace gep {

struct CpuFeatures {
  bool ssse3 = false;   // codes to symbols
  bool popcnt = false;  // the hit counts
  bool avx2 = false;    // the raw-value skips and streams
  bool avx512 = false;  // F, BW, VL and DQ together: the sixteen-lane streams

  friend bool operator==(const CpuFeatures&, const CpuFeatures&) = default;
};

// What this processor offers, whatever the environment says.
CpuFeatures DetectCpuFeatures();

// The features to use, given the value of GEP_PORTABLE (null when unset): none
// for "1", all that were detected otherwise.
CpuFeatures FeaturesToUse(const char* portable, const CpuFeatures& detected);

}  // namespace gep
