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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/shape.hpp"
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

// Throws LabError when a header line is malformed.
ShardHeader ParseShardHeader(std::string_view line);

// The shards read so far, all of one sweep.
class ShardSet {
 public:
  // Throws LabError when the header belongs to another sweep than those before
  // it, or names a shard already read; `where` names the file for messages.
  void Add(const ShardHeader& header, const std::string& where);

  bool Empty() const { return !first_; }
  // The number of shards the sweep was cut into.
  std::size_t Count() const { return seen_.size(); }
  // "" when every shard is there, else "2 of 3 missing: 2/3, 3/3".
  std::string Missing() const;

 private:
  std::optional<ShardHeader> first_;
  std::string firstWhere_;
  std::vector<std::string> seen_;  // per shard, where it was read; empty if not yet
};

}  // namespace gep::lab
