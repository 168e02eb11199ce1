// The hit count with the processor's population count instruction. Built for
// POPCNT on x86-64 only; elsewhere the kernel table never picks it.
#include "fitness/scoring_sweep.hpp"

namespace gep {

#if defined(__x86_64__)
__attribute__((target("popcnt"))) void ScoreWithPopcnt(std::span<const char> marks,
                                                       std::span<const TruthTable> responses, TruthTable expected,
                                                       Scores& scores, int hitThreshold) {
  Score(marks, responses, expected, scores, hitThreshold, [](std::uint64_t x) { return __builtin_popcountll(x); });
}
#else
void ScoreWithPopcnt(std::span<const char> marks, std::span<const TruthTable> responses, TruthTable expected,
                     Scores& scores, int hitThreshold) {
  ScorePortably(marks, responses, expected, scores, hitThreshold);
}
#endif

}  // namespace gep
