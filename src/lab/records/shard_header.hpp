// The first line of a shard file: which shard of which sweep the file holds.
//   {"sweep":{"seeds":"1-1000","shard":"2/8"}}
//   {"sweep":{"seeds":"1-1000","variants":["head=5","head=7"],"shard":"2/8"}}
// A sweep is named by its work (the seeds and the variants, in the order they
// run) and how it was cut (the number of shards). A sweep of the classic
// variant alone leaves "variants" out, as sweeps did before there were
// variants. The records themselves carry nothing of the shard, so merged
// shards read exactly as one whole sweep. Readers recognise the line and pass
// over it, wherever it stands, so shard files may also be joined with cat.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/shape.hpp"
#include "lab/records/execution_record.hpp"
#include "lab/records/item_ranges.hpp"
#include "lab/records/sweep_work.hpp"
#include "lab/settings/seed_range.hpp"
#include "lab/settings/shard.hpp"

namespace gep::lab {

struct ShardHeader {
  SeedRange seeds;
  std::vector<Shape> variants{Shape{}};  // in the order the sweep runs them
  Shard shard;
};

// Without the line end.
std::string ShardHeaderLine(const ShardHeader& header);

// Whether the line is meant as a shard header at all (it opens with {"sweep":).
bool IsShardHeaderLine(std::string_view line);

// Throws LabError when a header line is malformed, lists a variant twice, or
// names a sweep larger than a study may be.
ShardHeader ParseShardHeader(std::string_view line);

// The shards read so far, all of one sweep, and the records read under each
// header. Memory grows with the headers and records read, never with the
// number of shards a header names.
class ShardSet {
 public:
  // Throws LabError when the header belongs to another sweep than those before
  // it, or names a shard already read; `where` names the file for messages.
  // The records read next belong to this shard, up to the next header or the
  // end of the file.
  void Add(const ShardHeader& header, const std::string& where);
  // Throws LabError when the record is not one of the shard whose header it
  // follows: a seed outside the header's range, a variant it does not name, or
  // an execution of another shard's slice. A record after no header is not checked.
  void AddRecord(const ExecutionRecord& record);
  // What follows belongs to no header until the next one.
  void EndOfFile() { current_.reset(); }

  bool Empty() const { return !first_; }
  // The number of shards the sweep was cut into.
  std::size_t Count() const { return first_ ? first_->shard.count : 0; }
  // "" when every shard is there with all its records, else what is missing:
  // "2 of 3 missing: 2/3, 3/3", or "all 2 present, but 4 of their 10
  // executions are missing: seeds 7-10", or both, joined by "; ".
  std::string Missing() const;

 private:
  // The place of (variant, seed) in the sweep the headers name, if it runs it.
  std::optional<std::uint64_t> ItemOf(const Shape& variant, std::uint32_t seed) const;

  struct ShardRead {
    std::string where;
    WorkSlice slice;
    ItemRanges records;  // the items of its slice read so far
  };
  std::optional<ShardHeader> first_;
  std::string firstWhere_;
  std::optional<SweepWork> work_;  // of the sweep the headers name
  // Each variant's place in work_, to find a record's item. Only files with
  // shard headers need it: a sweep of a million variants is spared it.
  std::map<Shape, std::size_t> variantIndex_;
  std::map<std::uint32_t, ShardRead> read_;  // by shard index, only those read
  std::optional<std::uint32_t> current_;     // the shard the records now read follow
};

}  // namespace gep::lab
