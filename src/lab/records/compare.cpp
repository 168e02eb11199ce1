#include "lab/records/compare.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "lab/common/lab_error.hpp"
#include "lab/records/record_file.hpp"
#include "lab/records/record_json.hpp"
#include "lab/records/shard_header.hpp"
#include "lab/records/sweep_files.hpp"
#include "lab/settings/settings_codec.hpp"

namespace gep::lab {
namespace {

using nlohmann::ordered_json;

// One record as compared: without what may differ between two sweeps of the
// same seeds, the times and the build.
struct Entry {
  std::string line;
  std::uint32_t seed = 0;
  std::optional<Shape> settings;  // none in a record written before variants
  int recordVersion = kRecordVersion;

  Shape Variant() const { return settings.value_or(Shape{}); }
  // "seed 12", and its variant when the record names one: "seed 12 of variant head=7".
  std::string Named() const {
    const std::string seedText = "seed " + std::to_string(seed);
    return settings ? seedText + " of variant " + DescribeSettings(*settings) : seedText;
  }
};

// One side of the comparison: one file, or shard files read one after another.
struct Reader {
  std::vector<std::pair<std::istream*, std::string>> files;  // stream and name
  std::size_t current = 0;
  std::optional<RecordSource> source;  // of files[current], once it is read
  ShardSet shards;                     // of the shard files read on this side
  std::ostream* notes = nullptr;       // where a cut-off last line is noted; none makes it an error

  // The next record, none at the end.
  std::optional<Entry> Next() {
    for (; current < files.size(); ++current, source.reset()) {
      if (!source) source = RecordSource{files[current].first, files[current].second};
      const std::string& name = files[current].second;
      RecordLine line;
      while (NextRecordLine(*source, line)) {
        if (line.kind == LineKind::kCutOff) {
          if (!notes) throw LabError(line.problem);
          *notes << CutOffLine(name, line.number);
          break;
        }
        try {
          if (line.kind == LineKind::kShardHeader) {
            shards.Add(line.header, name);
            continue;
          }
          shards.AddRecord(line.record);
        } catch (const LabError& error) {
          throw LabError(name + ":" + std::to_string(line.number) + ": " + error.what());
        }
        ExecutionRecord& record = line.record;
        record.version.reset();
        record.elapsedSeconds = 0.0;
        record.cpuSeconds.reset();
        return Entry{ToJsonLine(record), record.seed, std::move(record.settings), record.recordVersion};
      }
      shards.EndOfFile();  // a header speaks for its own file's records only
    }
    return std::nullopt;
  }
};

Comparison CompareReaders(Reader& left, const std::string& nameA, Reader& right, const std::string& nameB, bool subset);

struct Difference {
  std::string path;  // such as "runs[3].best_fitness[57]"
  std::string a, b;  // the values there, shortened; "nothing" where one has none
};

std::string Shown(const ordered_json& value) {
  std::string text = value.dump();
  return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

// The first value that differs, walking both in A's field order.
Difference FirstDifference(const ordered_json& a, const ordered_json& b, const std::string& path) {
  if (a.is_object() && b.is_object()) {
    for (const auto& [key, value] : a.items()) {
      const std::string inner = path.empty() ? key : path + "." + key;
      if (!b.contains(key)) return {inner, Shown(value), "nothing"};
      if (value != b[key]) return FirstDifference(value, b[key], inner);
    }
    for (const auto& [key, value] : b.items())
      if (!a.contains(key)) return {path.empty() ? key : path + "." + key, "nothing", Shown(value)};
  }
  if (a.is_array() && b.is_array()) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
      if (a[i] != b[i]) return FirstDifference(a[i], b[i], path + "[" + std::to_string(i) + "]");
    const std::string at = path + "[" + std::to_string(common) + "]";
    return {at, a.size() > common ? Shown(a[common]) : "nothing", b.size() > common ? Shown(b[common]) : "nothing"};
  }
  return {path, Shown(a), Shown(b)};
}

// The first value that differs between two records of one variant and seed.
std::string Differs(const Entry& a, const std::string& nameA, const Entry& b, const std::string& nameB) {
  // Every run differs then; the versions say why.
  if (a.recordVersion != b.recordVersion)
    return a.Named() + " is a record of version " + std::to_string(a.recordVersion) + " in " + nameA +
           " but of version " + std::to_string(b.recordVersion) + " in " + nameB;
  // Only a difference is worth the tree of values that names it.
  const Difference d = FirstDifference(ordered_json::parse(a.line), ordered_json::parse(b.line), "");
  return a.Named() + " differs in " + d.path + ": " + d.a + " in " + nameA + ", " + d.b + " in " + nameB;
}

}  // namespace

Comparison CompareSweeps(std::istream& a, const std::string& nameA, std::istream& b, const std::string& nameB,
                         std::ostream* notes, bool subset) {
  Reader left{{{&a, nameA}}, 0, std::nullopt, {}, notes};
  Reader right{{{&b, nameB}}, 0, std::nullopt, {}, notes};
  return CompareReaders(left, nameA, right, nameB, subset);
}

namespace {

// Record by record, in file order.
Comparison CompareInOrder(Reader& left, const std::string& nameA, Reader& right, const std::string& nameB) {
  for (std::uint64_t count = 0;; ++count) {
    const std::optional<Entry> x = left.Next();
    const std::optional<Entry> y = right.Next();
    if (!x && !y)
      return {true,
              nameA + " and " + nameB + " agree: " + std::to_string(count) + " records, the times and versions aside"};
    if (x && y && x->line == y->line) continue;
    if (!x || !y) {
      const std::string& longer = x ? nameA : nameB;
      const std::string& shorter = x ? nameB : nameA;
      return {false, (x ? *x : *y).Named() + " (record " + std::to_string(count + 1) + ") is in " + longer + " but " +
                         shorter + " ends after " + std::to_string(count) + " records"};
    }
    if (x->seed != y->seed || x->Variant() != y->Variant())
      return {false, "record " + std::to_string(count + 1) + " is " + x->Named() + " in " + nameA + " but " +
                         y->Named() + " in " + nameB};
    return {false, Differs(*x, nameA, *y, nameB)};
  }
}

// Every record of the left side against the right side's record of the same
// variant and seed, wherever it stands there. The left side is held, the
// right one read a line at a time.
Comparison CompareSubset(Reader& left, const std::string& nameA, Reader& right, const std::string& nameB) {
  std::vector<Entry> held;
  std::map<Shape, std::size_t> variants;  // index of each variant met on the left
  std::map<std::pair<std::size_t, std::uint32_t>, std::vector<std::size_t>> places;
  for (std::optional<Entry> x; (x = left.Next());) {
    const auto variant = variants.emplace(x->Variant(), variants.size()).first->second;
    places[{variant, x->seed}].push_back(held.size());
    held.push_back(std::move(*x));
  }
  std::vector<bool> found(held.size(), false);
  std::size_t firstDiffering = held.size();
  std::optional<Entry> other;  // the right side's record that differs from held[firstDiffering]
  std::uint64_t extra = 0;
  for (std::optional<Entry> y; (y = right.Next());) {
    const auto variant = variants.find(y->Variant());
    const auto place = variant == variants.end() ? places.end() : places.find({variant->second, y->seed});
    if (place == places.end()) {
      ++extra;
      continue;
    }
    for (const std::size_t i : place->second) {
      found[i] = true;
      if (held[i].line != y->line && i < firstDiffering) {
        firstDiffering = i;
        other = y;
      }
    }
  }
  const auto missing = static_cast<std::size_t>(std::find(found.begin(), found.end(), false) - found.begin());
  if (missing < firstDiffering && missing < held.size())
    return {false, held[missing].Named() + " (record " + std::to_string(missing + 1) + ") is in " + nameA +
                       " but not in " + nameB};
  if (firstDiffering < held.size()) return {false, Differs(held[firstDiffering], nameA, *other, nameB)};
  return {true, nameA + " and " + nameB + " agree: " + std::to_string(held.size()) +
                    " records, the times and versions aside, and " + std::to_string(extra) + " records only in " +
                    nameB};
}

Comparison CompareReaders(Reader& left, const std::string& nameA, Reader& right, const std::string& nameB,
                          bool subset) {
  return subset ? CompareSubset(left, nameA, right, nameB) : CompareInOrder(left, nameA, right, nameB);
}

}  // namespace

Comparison CompareSweepFiles(const std::string& a, const std::string& b, std::istream& standardInput,
                             std::ostream* notes, bool subset) {
  if (a == "-" && b == "-") throw LabError("standard input ('-') can be only one of the two files");
  const auto open = [](const std::string& path, std::ifstream& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw LabError("cannot read " + path + ": it is a directory");
    errno = 0;
    file.open(path, std::ios::binary);
    if (!file) throw LabError("cannot read " + path + ": " + (errno != 0 ? std::strerror(errno) : "cannot open"));
  };
  std::ifstream fileA, fileB;
  if (a != "-") open(a, fileA);
  if (b != "-") open(b, fileB);
  std::istream& inA = a == "-" ? standardInput : fileA;
  std::istream& inB = b == "-" ? standardInput : fileB;
  try {
    return CompareSweeps(inA, a == "-" ? "standard input" : a, inB, b == "-" ? "standard input" : b, notes, subset);
  } catch (const std::ios_base::failure&) {
    throw LabError("cannot read " + a + " or " + b + ": a read failed");
  }
}

Comparison CompareSweepSets(const std::vector<std::string>& a, const std::vector<std::string>& b,
                            std::istream& standardInput, std::ostream* notes, bool subset) {
  const auto dashes = std::count(a.begin(), a.end(), "-") + std::count(b.begin(), b.end(), "-");
  if (dashes > 1) throw LabError("standard input ('-') can be only one of the files");
  std::vector<std::unique_ptr<std::ifstream>> opened;
  const auto side = [&](const std::vector<std::string>& paths, std::string& joined) {
    Reader reader;
    reader.notes = notes;
    for (const std::string& path : paths) {
      joined += (joined.empty() ? "" : " + ") + (path == "-" ? std::string("standard input") : path);
      if (path == "-") {
        reader.files.emplace_back(&standardInput, "standard input");
        continue;
      }
      std::error_code ec;
      if (std::filesystem::is_directory(path, ec)) throw LabError("cannot read " + path + ": it is a directory");
      errno = 0;
      opened.push_back(std::make_unique<std::ifstream>(path, std::ios::binary));
      if (!*opened.back())
        throw LabError("cannot read " + path + ": " + (errno != 0 ? std::strerror(errno) : "cannot open"));
      reader.files.emplace_back(opened.back().get(), path);
    }
    return reader;
  };
  std::string nameA, nameB;
  Reader left = side(a, nameA);
  Reader right = side(b, nameB);
  try {
    return CompareReaders(left, nameA, right, nameB, subset);
  } catch (const std::ios_base::failure&) {
    throw LabError("cannot read " + nameA + " or " + nameB + ": a read failed");
  }
}

}  // namespace gep::lab
