// How a row of a ring ends under a rule, for the density classification
// task: N odd, and the row should become all 1s when it starts with more 1s
// than 0s, all 0s otherwise. Both simulators classify by these same rules.
#pragma once

#include <cstdint>

namespace gep {

enum class RowOutcome : std::uint8_t {
  kCorrect,       // uniform at the initial majority, and the rule keeps it so
  kWrongUniform,  // uniform at the minority, and the rule keeps it so
  kCycling,       // back at a state it had before, and not a uniform one the rule keeps
  kUnsettled,     // none of these within the steps allowed
};

// A row's state is compared with the one it had at the last checkpoint: step
// 0, then every power of two (1, 2, 4, ...). Equal and not settled, the row is
// cycling. This finds every cycle whose start and period are both at most half
// the steps run, and any shorter one sooner.
constexpr bool IsCheckpoint(int step) { return step == 0 || (step & (step - 1)) == 0; }

struct OutcomeCounts {
  std::uint64_t correct = 0;
  std::uint64_t wrongUniform = 0;
  std::uint64_t cycling = 0;
  std::uint64_t unsettled = 0;

  std::uint64_t Rows() const { return correct + wrongUniform + cycling + unsettled; }
  void Add(RowOutcome outcome) {
    switch (outcome) {
      case RowOutcome::kCorrect: ++correct; break;
      case RowOutcome::kWrongUniform: ++wrongUniform; break;
      case RowOutcome::kCycling: ++cycling; break;
      case RowOutcome::kUnsettled: ++unsettled; break;
    }
  }
  OutcomeCounts& operator+=(const OutcomeCounts& o) {
    correct += o.correct, wrongUniform += o.wrongUniform, cycling += o.cycling, unsettled += o.unsettled;
    return *this;
  }
  friend bool operator==(const OutcomeCounts&, const OutcomeCounts&) = default;
};

}  // namespace gep
