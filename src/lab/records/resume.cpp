#include "lab/records/resume.hpp"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "lab/common/lab_error.hpp"
#include "lab/common/output_target.hpp"
#include "lab/records/record_json.hpp"
#include "lab/records/shard_header.hpp"

namespace gep::lab {
namespace {

namespace fs = std::filesystem;

bool ScanLines(std::istream& in, std::size_t source, DoneRecords& done);

// Returns whether the file held any record that counts.
bool Scan(const fs::path& path, std::size_t source, DoneRecords& done) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // A running-out of memory must reach the caller, not pass for a read error.
  in.exceptions(std::ios::badbit);
  try {
    return ScanLines(in, source, done);
  } catch (const std::ios_base::failure&) {
    throw LabError("cannot read " + path.string() + ": a read failed");
  }
}

std::size_t VariantIndex(DoneRecords& done, const Shape& variant) {
  // Few variants in any file: a scan costs less than keeping an index.
  const auto at = std::find(done.variants.begin(), done.variants.end(), variant);
  if (at != done.variants.end()) return static_cast<std::size_t>(at - done.variants.begin());
  done.variants.push_back(variant);
  return done.variants.size() - 1;
}

bool ScanLines(std::istream& in, std::size_t source, DoneRecords& done) {
  bool any = false;
  std::uint64_t offset = 0;
  for (std::string line; std::getline(in, line);) {
    const std::uint64_t start = offset;
    offset += line.size() + 1;
    // Without its line end the record may have been cut off by the interruption.
    if (in.eof()) {
      ++done.skippedLines;
      break;
    }
    if (line.find_first_not_of(" \t\r") == std::string::npos || IsShardHeaderLine(line)) continue;
    std::pair<std::size_t, std::uint32_t> key;
    try {
      const ExecutionRecord record = ParseJsonLine(line);
      key = {VariantIndex(done, record.settings.value_or(Shape{})), record.seed};
    } catch (const LabError&) {
      ++done.skippedLines;
      continue;
    }
    if (done.records.emplace(key, FoundRecord{source, start, line.size()}).second) any = true;
  }
  return any;
}

}  // namespace

DoneRecords FindDoneRecords(const fs::path& target) {
  DoneRecords done;
  std::vector<fs::path> candidates;
  std::error_code ec;
  if (fs::is_regular_file(target, ec)) candidates.push_back(target);
  for (const fs::path& partial : LeftoverPartials(target)) candidates.push_back(partial);
  for (const fs::path& path : candidates)
    if (Scan(path, done.sources.size(), done)) done.sources.push_back(path);
  return done;
}

std::string ReadFoundRecord(const DoneRecords& done, const FoundRecord& found) {
  const fs::path& path = done.sources.at(found.source);
  std::ifstream in(path, std::ios::binary);
  std::string line(found.length, '\0');
  in.seekg(static_cast<std::streamoff>(found.offset));
  in.read(line.data(), static_cast<std::streamsize>(found.length));
  if (!in || in.get() != '\n') throw LabError("cannot resume from " + path.string() + ": it changed during the sweep");
  return line;
}

}  // namespace gep::lab
