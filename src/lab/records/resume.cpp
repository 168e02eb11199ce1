#include "lab/records/resume.hpp"

#include <fstream>
#include <optional>
#include <system_error>

#include "lab/common/lab_error.hpp"
#include "lab/common/output_target.hpp"
#include "lab/records/record_json.hpp"
#include "lab/records/shard_header.hpp"

namespace gep::lab {
namespace {

namespace fs = std::filesystem;

bool ScanLines(std::istream& in, std::size_t source, const SweepWork& work, WorkSlice slice, DoneRecords& done);

// Returns whether the file held any record that counts.
bool Scan(const fs::path& path, std::size_t source, const SweepWork& work, WorkSlice slice, DoneRecords& done) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // A running-out of memory must reach the caller, not pass for a read error.
  in.exceptions(std::ios::badbit);
  try {
    return ScanLines(in, source, work, slice, done);
  } catch (const std::ios_base::failure&) {
    throw LabError("cannot read " + path.string() + ": a read failed");
  }
}

bool ScanLines(std::istream& in, std::size_t source, const SweepWork& work, WorkSlice slice, DoneRecords& done) {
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
    std::optional<std::uint64_t> item;
    try {
      const ExecutionRecord record = ParseJsonLine(line);
      item = work.ItemOf(record.settings.value_or(Shape{}), record.seed);
    } catch (const LabError&) {
      ++done.skippedLines;
      continue;
    }
    if (!item || *item < slice.begin || *item >= slice.end) continue;
    if (done.records.emplace(*item, FoundRecord{source, start, line.size()}).second) any = true;
  }
  return any;
}

}  // namespace

DoneRecords FindDoneRecords(const fs::path& target, const SweepWork& work, WorkSlice slice) {
  DoneRecords done;
  std::vector<fs::path> candidates;
  std::error_code ec;
  if (fs::is_regular_file(target, ec)) candidates.push_back(target);
  for (const fs::path& partial : LeftoverPartials(target)) candidates.push_back(partial);
  for (const fs::path& path : candidates)
    if (Scan(path, done.sources.size(), work, slice, done)) done.sources.push_back(path);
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
