#include "lab/settings/shard.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

// Digits only: from_chars would accept "3x" as 3, and a sign or blank slips
// past a shell script's own check too easily.
bool ParsePart(std::string_view text, std::uint32_t& value) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace

Shard ParseShard(std::string_view text) {
  const std::string quoted = "shard '" + std::string(text) + "'";
  const auto slash = text.find('/');
  Shard shard;
  if (slash == std::string_view::npos || !ParsePart(text.substr(0, slash), shard.index) ||
      !ParsePart(text.substr(slash + 1), shard.count))
    throw LabError(quoted + " is not of the form K/N with whole numbers up to 4294967295");
  if (shard.count == 0) throw LabError(quoted + ": the number of shards must be at least 1");
  if (shard.index == 0) throw LabError(quoted + ": shards count from 1");
  if (shard.index > shard.count) throw LabError(quoted + ": there are only " + std::to_string(shard.count) + " shards");
  return shard;
}

WorkSlice ShardSlice(Shard shard, std::uint64_t workItems) {
  const std::uint64_t base = workItems / shard.count;
  const std::uint64_t longer = workItems % shard.count;
  const std::uint64_t k = shard.index - 1;
  const std::uint64_t begin = k * base + std::min(k, longer);
  return {begin, begin + base + (k < longer ? 1 : 0)};
}

}  // namespace gep::lab
