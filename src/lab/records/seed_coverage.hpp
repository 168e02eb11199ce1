// The seeds a set of sweep files covers, kept as ranges: a sweep file holds
// consecutive seeds on consecutive lines (or, for one variant of several
// interleaved, evenly spaced lines), so one file costs one range however many
// executions it holds, and a seed read twice is still found with the place it
// was first read.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gep::lab {

// Where a record was read: the index of its file among the inputs and its line.
struct RecordPlace {
  std::size_t file = 0;
  std::size_t line = 0;
};

struct SeedSpan {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

class SeedCoverage {
 public:
  // Records the seed, or returns where it was read before (and records nothing).
  std::optional<RecordPlace> Add(std::uint32_t seed, RecordPlace place);

  std::uint64_t Count() const { return count_; }
  // The seeds as maximal ranges of consecutive seeds, ascending.
  std::vector<SeedSpan> Spans() const;
  // How many ranges are stored; small unless the inputs are out of order.
  std::size_t Blocks() const { return blocks_.size(); }

 private:
  // Seeds first..last were read from one file, `stride` lines apart: 1 for a
  // sweep file, the number of variants for one that interleaves them.
  struct Block {
    std::uint32_t last;
    RecordPlace place;       // of `first`
    std::size_t stride = 0;  // 0 while the block holds one seed
  };
  std::map<std::uint32_t, Block> blocks_;  // by first seed
  std::uint64_t count_ = 0;
};

// "1-20, 31-40, 45"; with more than `most` ranges, the first ones, an ellipsis
// and the last range, followed by the number of ranges.
std::string DescribeSpans(const std::vector<SeedSpan>& spans, std::size_t most = 12);

}  // namespace gep::lab
