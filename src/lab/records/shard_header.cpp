#include "lab/records/shard_header.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "lab/settings/baseline.hpp"
#include "lab/settings/settings_codec.hpp"
#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

constexpr std::string_view kOpening = "{\"sweep\":";

std::string RangeText(SeedRange range) { return std::to_string(range.first) + "-" + std::to_string(range.last); }

std::string ShardText(Shard shard) { return std::to_string(shard.index) + "/" + std::to_string(shard.count); }

bool ClassicOnly(const std::vector<Shape>& variants) { return variants.size() == 1 && IsClassic(variants[0]); }

std::string SweepText(const ShardHeader& h) {
  std::string text = "seeds " + RangeText(h.seeds);
  if (!ClassicOnly(h.variants)) {
    text += " of the variants ";
    for (std::size_t i = 0; i < h.variants.size(); ++i) text += (i == 0 ? "" : ", ") + DescribeSettings(h.variants[i]);
  }
  return text + " in " + std::to_string(h.shard.count) + " shards";
}

}  // namespace

std::string ShardHeaderLine(const ShardHeader& header) {
  std::string line = std::string(kOpening) + "{\"seeds\":\"" + RangeText(header.seeds) + "\"";
  if (!ClassicOnly(header.variants)) {
    nlohmann::json names = nlohmann::json::array();
    for (const Shape& variant : header.variants) names.push_back(DescribeSettings(variant));
    line += ",\"variants\":" + names.dump();
  }
  return line + ",\"shard\":\"" + ShardText(header.shard) + "\"}}";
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
  if (value.size() != 1 || !sweep->is_object() || !sweep->contains("seeds") || !sweep->contains("shard") ||
      !(*sweep)["seeds"].is_string() || !(*sweep)["shard"].is_string())
    throw LabError("the shard header needs \"seeds\" and \"shard\" as text");
  const auto variants = sweep->find("variants");
  if (variants != sweep->end() &&
      (!variants->is_array() || variants->empty() ||
       !std::all_of(variants->begin(), variants->end(), [](const nlohmann::json& v) { return v.is_string(); })))
    throw LabError("the shard header's \"variants\" is not a list of variant names");
  ShardHeader header;
  try {
    header.seeds = ParseSeedRange((*sweep)["seeds"].get<std::string>());
    header.shard = ParseShard((*sweep)["shard"].get<std::string>());
    if (variants != sweep->end()) {
      header.variants.clear();
      for (const nlohmann::json& name : *variants) {
        const Shape variant = SettingsFromDescription(name.get<std::string>());
        if (std::find(header.variants.begin(), header.variants.end(), variant) != header.variants.end())
          throw LabError("variant '" + name.get<std::string>() + "' is listed twice");
        header.variants.push_back(variant);
      }
    }
  } catch (const LabError& error) {
    throw LabError(std::string("the shard header: ") + error.what());
  }
  return header;
}

void ShardSet::Add(const ShardHeader& header, const std::string& where) {
  if (!first_) {
    first_ = header;
    firstWhere_ = where;
    seen_.assign(header.shard.count, std::string());
  } else if (header.seeds.first != first_->seeds.first || header.seeds.last != first_->seeds.last ||
             header.variants != first_->variants || header.shard.count != first_->shard.count) {
    throw LabError(where + " is shard " + ShardText(header.shard) + " of " + SweepText(header) + ", but " +
                   firstWhere_ + " is of " + SweepText(*first_) + ": shards of different sweeps do not merge");
  }
  std::string& seen = seen_[header.shard.index - 1];
  if (!seen.empty()) throw LabError(where + " is shard " + ShardText(header.shard) + " again, after " + seen);
  seen = where;
}

std::string ShardSet::Missing() const {
  std::string list;
  std::size_t missing = 0;
  constexpr std::size_t kNamed = 20;  // a thousand-task array must not make a thousand-word line
  for (std::size_t i = 0; i < seen_.size(); ++i)
    if (seen_[i].empty() && ++missing <= kNamed)
      list += (list.empty() ? "" : ", ") + ShardText({static_cast<std::uint32_t>(i + 1), first_->shard.count});
  if (missing > kNamed) list += ", ...";
  if (missing == 0) return "";
  return std::to_string(missing) + " of " + std::to_string(seen_.size()) + " missing: " + list;
}

}  // namespace gep::lab
