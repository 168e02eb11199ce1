#include "base/kernel_choice.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace gep {
namespace {

using enum KernelPath;

struct ChoiceCase {
  const char* name;
  CpuFeatures use;
  Kernels expected;
};

// The fields of Kernels in order: codes to symbols, translation, evaluation,
// hit count, skip ahead, sequence, residues.
const ChoiceCase kChoices[] = {
    {"nothing", {}, {}},
    {"SSSE3", {.ssse3 = true}, {kSsse3, kPortable, kPortable, kPortable, kPortable, kPortable, kPortable}},
    {"POPCNT", {.popcnt = true}, {kPortable, kPortable, kPortable, kPopcnt, kPortable, kPortable, kPortable}},
    // Without POPCNT the translation and the sequences keep their portable paths.
    {"AVX2 alone", {.avx2 = true}, {kAvx2, kPortable, kAvx2, kPortable, kAvx2, kPortable, kAvx2}},
    {"AVX2 and the rest",
     {.ssse3 = true, .popcnt = true, .avx2 = true},
     {kAvx2, kAvx2, kAvx2, kPopcnt, kAvx2, kAvx2, kAvx2}},
    {"everything", {true, true, true, true}, {kAvx2, kAvx2, kAvx2, kPopcnt, kAvx2, kAvx512, kAvx512}},
    {"AVX-512 without POPCNT",
     {.ssse3 = true, .avx2 = true, .avx512 = true},
     {kAvx2, kPortable, kAvx2, kPortable, kAvx2, kPortable, kAvx512}},
};

TEST(KernelChoice, EachKernelTakesTheFastestPathItsFeaturesAllow) {
  for (const ChoiceCase& c : kChoices) EXPECT_EQ(KernelsFor(c.use), c.expected) << c.name;
}

// The suite also runs with GEP_PORTABLE=1; either way the process uses what
// its environment asks for, and every kernel is portable under it.
TEST(KernelChoice, TheProcessChoosesFromWhatItsEnvironmentAsksFor) {
  const char* portable = std::getenv("GEP_PORTABLE");
  EXPECT_EQ(ChosenKernels(), KernelsFor(FeaturesToUse(portable, DetectCpuFeatures())));
  if (portable != nullptr && std::string_view(portable) == "1") {
    EXPECT_EQ(ChosenKernels(), Kernels{});
  }
  EXPECT_EQ(&ChosenKernels(), &ChosenKernels());
}

}  // namespace
}  // namespace gep
