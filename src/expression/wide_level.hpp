// When a level can need more than 26 nodes. The translation reads a gene in one
// pass and only reads it level by level when a level may be wider than the
// grid; which genes may is decided here, from the arities and the head alone.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "gep.hpp"

namespace gep {

// No layout of the head reaches a wide level.
inline constexpr int kNoWideLevel = 0xff;

// The fewest three-argument functions among a gene's expressed nodes for some
// level to need more than kLevelWidth nodes, with functions of one, two and
// three arguments and functions in the head only.
//
// fewest[s][w]: the fewest from a level of w nodes that starts at position s
// on, its earlier levels not wide. At most min(w, head - s) of its nodes are
// functions (placed first, so the head's end binds least), and they need
// exactly `next` arguments for any next up to three each; t three-argument
// functions are unavoidable when next exceeds two per function. What follows
// depends only on where the next level starts and how wide it is.
constexpr int FewestTernariesForWideLevel(int head) {
  constexpr int kMaxStart = kMaxHeadLength + kLevelWidth + 1;
  std::array<std::array<int, kLevelWidth + 1>, kMaxStart + 1> fewest{};
  for (int start = kMaxStart; start >= 0; --start) {
    for (int width = 1; width <= kLevelWidth; ++width) {
      const int functions = std::clamp(head - start, 0, width);
      int best = kNoWideLevel;
      if (3 * functions > kLevelWidth) best = std::max(0, kLevelWidth + 1 - 2 * functions);
      const int following = start + width;
      if (following <= kMaxStart)
        for (int next = 1; next <= std::min(kLevelWidth, 3 * functions); ++next)
          best = std::min(best, std::max(0, next - 2 * functions) + fewest[following][next]);
      fewest[start][width] = std::min(best, kNoWideLevel);
    }
  }
  return fewest[0][1];
}

inline constexpr std::array<std::uint8_t, kMaxHeadLength + 1> kFewestTernariesForWideLevel = [] {
  std::array<std::uint8_t, kMaxHeadLength + 1> table{};
  for (int head = 0; head <= kMaxHeadLength; ++head)
    table[head] = static_cast<std::uint8_t>(FewestTernariesForWideLevel(head));
  return table;
}();

// Whether some level of a gene of this head, with these expressed
// three-argument functions, may need more than 26 nodes.
constexpr bool MayHaveWideLevel(int head, int ternaries) {
  return ternaries >= kFewestTernariesForWideLevel[static_cast<std::size_t>(head)];
}

// Whether any gene of this head may.
constexpr bool HeadMayHaveWideLevel(int head) { return MayHaveWideLevel(head, head); }

}  // namespace gep
