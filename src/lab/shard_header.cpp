/*
 * Writes, recognises and parses the one-line JSON header that opens a shard's output, and gathers
 * the headers of several files in a ShardSet that checks they come from one sweep. ShardHeaderLine
 * and ParseShardHeader use the same text forms, "first-last" for the seeds and "index/count" for
 * the shard. IsShardHeaderLine only compares the fixed opening, so a reader can tell a header from
 * a record without parsing it. ShardSet takes its sweep from the first header added, then refuses
 * another seed range or shard count and any shard index given twice; Missing names the indices
 * never added.
 */
#include "lab/shard_header.hpp"

#include <nlohmann/json.hpp>

#include "lab/lab_error.hpp"

namespace gep::lab {
namespace {

// The exact prefix ShardHeaderLine writes; IsShardHeaderLine compares it byte for byte, so the key
// name, the brace and the absence of spaces must stay in step with the writer.
constexpr std::string_view kOpening = "{\"sweep\":";

std::string RangeText(SeedRange range) { return std::to_string(range.first) + "-" + std::to_string(range.last); }

std::string ShardText(Shard shard) { return std::to_string(shard.index) + "/" + std::to_string(shard.count); }

std::string SweepText(const ShardHeader& h) {
  return "seeds " + RangeText(h.seeds) + " in " + std::to_string(h.shard.count) + " shards";
}

}  // namespace

std::string ShardHeaderLine(const ShardHeader& header) {
  // Seeds 1-40 and shard 2/4 give {"sweep":{"seeds":"1-40","shard":"2/4"}}.
  return std::string(kOpening) + "{\"seeds\":\"" + RangeText(header.seeds) + "\",\"shard\":\"" +
         ShardText(header.shard) + "\"}}";
}

bool IsShardHeaderLine(std::string_view line) { return line.starts_with(kOpening); }

ShardHeader ParseShardHeader(std::string_view line) {
  nlohmann::json value;
  try {
    value = nlohmann::json::parse(line);
  } catch (const nlohmann::json::exception&) {
    throw LabError("the shard header is not JSON");
  }
  const auto sweep = value.find("sweep");
  // Exactly one top-level member is accepted, and both fields inside "sweep" must be strings;
  // further members inside "sweep" are not checked.
  if (value.size() != 1 || !sweep->is_object() || !sweep->contains("seeds") || !sweep->contains("shard") ||
      !(*sweep)["seeds"].is_string() || !(*sweep)["shard"].is_string())
    throw LabError("the shard header needs \"seeds\" and \"shard\" as text");
  ShardHeader header;
  const std::string seeds = (*sweep)["seeds"].get<std::string>();
  try {
    header.seeds = ParseSeedRange(seeds);
    header.shard = ParseShard((*sweep)["shard"].get<std::string>());
  } catch (const LabError& error) {
    // Errors from the seed-range and shard parsers are thrown again with a prefix, so the message
    // says they came from the header.
    throw LabError(std::string("the shard header: ") + error.what());
  }
  return header;
}

// The first header fixes the sweep and gives seen_ one slot per shard index, each holding the name
// of the file that supplied it.
void ShardSet::Add(const ShardHeader& header, const std::string& where) {
  if (!first_) {
    first_ = header;
    firstWhere_ = where;
    seen_.assign(header.shard.count, std::string());
  } else if (header.seeds.first != first_->seeds.first || header.seeds.last != first_->seeds.last ||
             header.shard.count != first_->shard.count) {
    throw LabError(where + " is shard " + ShardText(header.shard) + " of " + SweepText(header) + ", but " +
                   firstWhere_ + " is of " + SweepText(*first_) + ": shards of different sweeps do not merge");
  }
  // Indices start at 1, hence index - 1. An empty slot means the index is not yet seen, so a
  // duplicate is caught only when `where` is not empty.
  std::string& seen = seen_[header.shard.index - 1];
  if (!seen.empty()) throw LabError(where + " is shard " + ShardText(header.shard) + " again, after " + seen);
  seen = where;
}

std::string ShardSet::Missing() const {
  std::string list;
  std::size_t missing = 0;
  constexpr std::size_t kNamed = 20;  // a thousand-task array must not make a thousand-word line
  // Every missing index is counted but only the first kNamed are listed; 25 missing of 100 gives
  // "25 of 100 missing: 1/100, ..., 20/100, ...".
  for (std::size_t i = 0; i < seen_.size(); ++i)
    if (seen_[i].empty() && ++missing <= kNamed)
      list += (list.empty() ? "" : ", ") + ShardText({static_cast<std::uint32_t>(i + 1), first_->shard.count});
  if (missing > kNamed) list += ", ...";
  // An empty result means every shard is present. Before any Add, seen_ is empty, so the loop
  // never reads first_ and this returns empty too.
  if (missing == 0) return "";
  return std::to_string(missing) + " of " + std::to_string(seen_.size()) + " missing: " + list;
}

}  // namespace gep::lab
