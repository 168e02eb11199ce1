// Which implementation of each kernel runs: the one place that decides. The
// table is worked out once per process from the processor's features and
// GEP_PORTABLE; every kernel's entry point reads its own entry and passes on
// to the implementation it names. Tests hand the kernels other tables, to run
// every implementation the processor has. Every path gives the same results;
// only the speed differs.
#pragma once

#include <cstdint>

#include "base/cpu_features.hpp"

namespace gep {

enum class KernelPath : std::uint8_t { kPortable, kSsse3, kPopcnt, kAvx2, kAvx512 };

// One entry per kernel, and the paths it has besides the portable one.
struct Kernels {
  KernelPath codesToSymbols = KernelPath::kPortable;  // SSSE3, AVX2
  KernelPath translation = KernelPath::kPortable;     // AVX2 (with POPCNT)
  KernelPath evaluation = KernelPath::kPortable;      // AVX2
  KernelPath hitCount = KernelPath::kPortable;        // POPCNT
  KernelPath skipAhead = KernelPath::kPortable;       // AVX2
  KernelPath sequence = KernelPath::kPortable;        // AVX2, AVX-512 (both with POPCNT)
  KernelPath residues = KernelPath::kPortable;        // AVX2, AVX-512

  friend bool operator==(const Kernels&, const Kernels&) = default;
};

// The fastest implementation of each kernel that these features allow.
Kernels KernelsFor(const CpuFeatures& use);

// KernelsFor the features this process uses (FeaturesToUse of its environment
// and processor), worked out on the first call and kept for the whole process.
const Kernels& ChosenKernels();

}  // namespace gep
