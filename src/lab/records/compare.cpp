#include "lab/records/compare.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "lab/common/lab_error.hpp"
#include "lab/records/record_file.hpp"
#include "lab/records/record_json.hpp"
#include "lab/records/shard_header.hpp"
#include "lab/records/sweep_files.hpp"

namespace gep::lab {
namespace {

using nlohmann::ordered_json;

// One side of the comparison: one file, or shard files read one after another.
struct Reader {
  std::vector<std::pair<std::istream*, std::string>> files;  // stream and name
  std::size_t current = 0;
  std::optional<RecordSource> source;  // of files[current], once it is read
  ShardSet shards;                     // of the shard files read on this side
  std::ostream* notes = nullptr;       // where a cut-off last line is noted; none makes it an error

  // The next record as a line without what may differ between two sweeps of
  // the same seeds: the times and the build. None at the end.
  std::optional<std::string> Next() {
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
        return ToJsonLine(record);
      }
      shards.EndOfFile();  // a header speaks for its own file's records only
    }
    return std::nullopt;
  }
};

Comparison CompareReaders(Reader& left, const std::string& nameA, Reader& right, const std::string& nameB);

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

}  // namespace

Comparison CompareSweeps(std::istream& a, const std::string& nameA, std::istream& b, const std::string& nameB,
                         std::ostream* notes) {
  Reader left{{{&a, nameA}}, 0, std::nullopt, {}, notes};
  Reader right{{{&b, nameB}}, 0, std::nullopt, {}, notes};
  return CompareReaders(left, nameA, right, nameB);
}

namespace {

Comparison CompareReaders(Reader& left, const std::string& nameA, Reader& right, const std::string& nameB) {
  for (std::uint64_t count = 0;; ++count) {
    const std::optional<std::string> x = left.Next();
    const std::optional<std::string> y = right.Next();
    if (!x && !y)
      return {true,
              nameA + " and " + nameB + " agree: " + std::to_string(count) + " records, the times and versions aside"};
    if (x && y && *x == *y) continue;
    // Only a difference is worth the tree of values that names it.
    const ordered_json first = x ? ordered_json::parse(*x) : ordered_json();
    const ordered_json second = y ? ordered_json::parse(*y) : ordered_json();
    if (!x || !y) {
      const std::string& longer = x ? nameA : nameB;
      const std::string& shorter = x ? nameB : nameA;
      const ordered_json& extra = x ? first : second;
      return {false, "seed " + extra["seed"].dump() + " (record " + std::to_string(count + 1) + ") is in " + longer +
                         " but " + shorter + " ends after " + std::to_string(count) + " records"};
    }
    if (first["seed"] != second["seed"])
      return {false, "record " + std::to_string(count + 1) + " is seed " + first["seed"].dump() + " in " + nameA +
                         " but seed " + second["seed"].dump() + " in " + nameB};
    const Difference d = FirstDifference(first, second, "");
    return {false, "seed " + first["seed"].dump() + " differs in " + d.path + ": " + d.a + " in " + nameA + ", " + d.b +
                       " in " + nameB};
  }
}

}  // namespace

Comparison CompareSweepFiles(const std::string& a, const std::string& b, std::istream& standardInput,
                             std::ostream* notes) {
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
    return CompareSweeps(inA, a == "-" ? "standard input" : a, inB, b == "-" ? "standard input" : b, notes);
  } catch (const std::ios_base::failure&) {
    throw LabError("cannot read " + a + " or " + b + ": a read failed");
  }
}

Comparison CompareSweepSets(const std::vector<std::string>& a, const std::vector<std::string>& b,
                            std::istream& standardInput, std::ostream* notes) {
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
    return CompareReaders(left, nameA, right, nameB);
  } catch (const std::ios_base::failure&) {
    throw LabError("cannot read " + nameA + " or " + nameB + ": a read failed");
  }
}

}  // namespace gep::lab
