#include "base/cpu_features.hpp"

#include <string_view>

namespace gep {

CpuFeatures DetectCpuFeatures() {
  CpuFeatures features;
#if defined(__x86_64__)
  features.ssse3 = __builtin_cpu_supports("ssse3");
  features.popcnt = __builtin_cpu_supports("popcnt");
  features.avx2 = __builtin_cpu_supports("avx2");
  features.avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                    __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
#endif
  return features;
}

CpuFeatures FeaturesToUse(const char* portable, const CpuFeatures& detected) {
  if (portable != nullptr && std::string_view(portable) == "1") return CpuFeatures{};
  return detected;
}

}  // namespace gep
