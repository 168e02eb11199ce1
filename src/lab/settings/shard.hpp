// One of N slices of a sweep's work, so that a sweep can be spread over
// machines or batch tasks and merged afterwards as if it had run in one piece.
// The work is the sweep's executions in variant-then-seed order.
#pragma once

#include <cstdint>
#include <string_view>

namespace gep::lab {

struct Shard {
  std::uint32_t index = 1;  // counts from 1, as batch schedulers number array tasks
  std::uint32_t count = 1;
};

// A contiguous run of work items, [begin, end).
struct WorkSlice {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;

  std::uint64_t Size() const { return end - begin; }
};

// "K/N" with 1 <= K <= N, plain decimal digits; throws LabError otherwise.
Shard ParseShard(std::string_view text);

// The slice of `workItems` items that `shard` runs. The slices of one N are
// contiguous, follow each other in shard order, cover every item once, and
// differ in size by at most one: the first (workItems mod N) are the longer.
// With fewer items than shards the last shards are empty.
WorkSlice ShardSlice(Shard shard, std::uint64_t workItems);

}  // namespace gep::lab
