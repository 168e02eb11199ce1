#include "lab/records/shard_header.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "lab/common/lab_error.hpp"
#include "lab/common/visible_text.hpp"
#include "lab/settings/baseline.hpp"
#include "lab/settings/settings_codec.hpp"
#include "lab/settings/study_size.hpp"

namespace gep::lab {
namespace {

constexpr std::string_view kOpening = "{\"sweep\":";
// A thousand-task array must not make a thousand-word line.
constexpr std::size_t kNamedShards = 20;
constexpr std::size_t kNamedVariants = 8;
constexpr std::size_t kNamedPieces = 12;

std::string RangeText(SeedRange range) { return std::to_string(range.first) + "-" + std::to_string(range.last); }

std::string ShardText(Shard shard) { return std::to_string(shard.index) + "/" + std::to_string(shard.count); }

bool ClassicOnly(const std::vector<Shape>& variants) { return variants.size() == 1 && IsClassic(variants[0]); }

std::string SweepText(const ShardHeader& h) {
  std::string text = "seeds " + RangeText(h.seeds);
  if (!ClassicOnly(h.variants)) {
    text += " of the variants ";
    const std::size_t named = std::min(h.variants.size(), kNamedVariants);
    for (std::size_t i = 0; i < named; ++i) text += (i == 0 ? "" : ", ") + DescribeSettings(h.variants[i]);
    if (named < h.variants.size()) text += ", ... (" + std::to_string(h.variants.size()) + " variants)";
  }
  return text + " in " + std::to_string(h.shard.count) + " shards";
}

// Items [begin, end) of the work as the seeds they stand for, variant by
// variant: "seeds 7-10", "seeds 3-4 of head=5, seed 1 of head=7". At most
// `most` pieces are named; whether any were left out is returned as well.
struct Pieces {
  std::vector<std::string> named;
  bool more = false;
};

void AddPieces(const SweepWork& work, std::uint64_t begin, std::uint64_t end, std::size_t most, Pieces& pieces) {
  const std::uint64_t seeds = work.Seeds().Count();
  const bool classicOnly = ClassicOnly(work.Variants());
  while (begin < end) {
    if (pieces.named.size() == most) {
      pieces.more = true;
      return;
    }
    const std::uint64_t last = std::min(end, (begin / seeds + 1) * seeds) - 1;
    const std::uint32_t from = work.SeedAt(begin);
    const std::uint32_t to = work.SeedAt(last);
    std::string piece = from == to ? "seed " + std::to_string(from) : "seeds " + RangeText({from, to});
    if (!classicOnly) piece += " of " + DescribeSettings(work.VariantAt(begin));
    pieces.named.push_back(std::move(piece));
    begin = last + 1;
  }
}

std::string Join(const Pieces& pieces) {
  std::string text;
  for (const std::string& piece : pieces.named) text += (text.empty() ? "" : ", ") + piece;
  return pieces.more ? text + ", ..." : text;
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
    // Before a single name is read: a sweep this large was never written.
    CheckStudySize(variants == sweep->end() ? 1 : variants->size(), header.seeds);
    if (variants != sweep->end()) {
      header.variants.clear();
      header.variants.reserve(variants->size());
      std::set<Shape> seen;
      for (const nlohmann::json& name : *variants) {
        const Shape variant = SettingsFromDescription(name.get<std::string>());
        if (!seen.insert(variant).second) throw LabError("variant '" + name.get<std::string>() + "' is listed twice");
        header.variants.push_back(variant);
      }
    }
  } catch (const LabError& error) {
    // The names come from the file: shown escaped, and whole.
    throw LabError("the shard header: " + VisibleText(error.text));
  }
  return header;
}

void ShardSet::Add(const ShardHeader& header, const std::string& where) {
  if (!first_) {
    first_ = header;
    firstWhere_ = where;
    work_.emplace(header.seeds, header.variants);
    for (std::size_t i = 0; i < work_->Variants().size(); ++i) variantIndex_.emplace(work_->Variants()[i], i);
  } else if (header.seeds.first != first_->seeds.first || header.seeds.last != first_->seeds.last ||
             header.variants != first_->variants || header.shard.count != first_->shard.count) {
    throw LabError(where + " is shard " + ShardText(header.shard) + " of " + SweepText(header) + ", but " +
                   firstWhere_ + " is of " + SweepText(*first_) + ": shards of different sweeps do not merge");
  }
  const auto [shard, added] = read_.try_emplace(header.shard.index);
  if (!added) throw LabError(where + " is shard " + ShardText(header.shard) + " again, after " + shard->second.where);
  shard->second.where = where;
  shard->second.slice = ShardSlice(header.shard, work_->Count());
  current_ = header.shard.index;
}

std::optional<std::uint64_t> ShardSet::ItemOf(const Shape& variant, std::uint32_t seed) const {
  const auto found = variantIndex_.find(variant);
  const SeedRange seeds = work_->Seeds();
  if (found == variantIndex_.end() || seed < seeds.first || seed > seeds.last) return std::nullopt;
  return found->second * seeds.Count() + (seed - seeds.first);
}

void ShardSet::AddRecord(const ExecutionRecord& record) {
  if (!current_) return;
  ShardRead& shard = read_.at(*current_);
  const Shape variant = record.settings.value_or(Shape{});
  const auto item = ItemOf(variant, record.seed);
  if (item && *item >= shard.slice.begin && *item < shard.slice.end) {
    shard.records.Add(*item);
    return;
  }
  const std::string header = "the shard header of " + shard.where;
  const std::string seed = "seed " + std::to_string(record.seed);
  if (record.seed < first_->seeds.first || record.seed > first_->seeds.last)
    throw LabError(seed + " is outside the seeds " + RangeText(first_->seeds) + " that " + header + " names");
  if (!item) throw LabError(seed + ": " + header + " does not name its variant " + DescribeSettings(variant));
  Pieces runs;
  AddPieces(*work_, shard.slice.begin, shard.slice.end, 3, runs);
  throw LabError(seed + (ClassicOnly(first_->variants) ? "" : " of " + DescribeSettings(variant)) +
                 " is not in shard " + ShardText({*current_, first_->shard.count}) + ", which " + header +
                 " names and which runs " + (runs.named.empty() ? "nothing" : Join(runs)));
}

std::string ShardSet::Missing() const {
  if (!first_) return "";
  const std::uint32_t count = first_->shard.count;
  std::string text;
  // The absent shards are the gaps between those read: walked only as far as
  // they are named, so a count of billions costs no more than a count of two.
  const std::uint64_t absent = count - read_.size();
  if (absent != 0) {
    std::string list;
    std::size_t named = 0;
    std::uint32_t next = 1;
    auto shard = read_.begin();
    while (named < kNamedShards && named < absent) {
      for (; shard != read_.end() && shard->first == next; ++shard) ++next;
      list += (named == 0 ? "" : ", ") + ShardText({next, count});
      ++named;
      ++next;
    }
    if (absent > named) list += ", ...";
    text = std::to_string(absent) + " of " + std::to_string(count) + " missing: " + list;
  }

  // What the records of the shards read leave out, in work order; gaps that
  // meet across shards read as one.
  std::uint64_t expected = 0;
  std::uint64_t held = 0;
  for (const auto& [index, shard] : read_) {
    expected += shard.slice.Size();
    held += shard.records.Count();
  }
  if (held == expected) return text;
  Pieces pieces;
  std::uint64_t gapBegin = 0;
  std::uint64_t gapEnd = 0;
  const auto gap = [&](std::uint64_t begin, std::uint64_t end) {
    if (begin == end) return;
    if (begin != gapEnd) {
      AddPieces(*work_, gapBegin, gapEnd, kNamedPieces, pieces);
      gapBegin = begin;
    }
    gapEnd = end;
  };
  for (const auto& [index, shard] : read_) {
    if (pieces.more) break;
    std::uint64_t from = shard.slice.begin;
    for (const auto& [begin, end] : shard.records.Ranges()) {
      gap(from, begin);
      from = end;
      if (pieces.more) break;
    }
    gap(from, shard.slice.end);
  }
  AddPieces(*work_, gapBegin, gapEnd, kNamedPieces, pieces);
  const std::string lacking = std::to_string(expected - held) + " of their " + std::to_string(expected) +
                              " executions are missing: " + Join(pieces);
  return text.empty() ? "all " + std::to_string(count) + " present, but " + lacking
                      : text + "; of the shards read, " + lacking;
}

}  // namespace gep::lab
