#include "lab/records/resume.hpp"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "lab/common/lab_error.hpp"
#include "lab/common/output_target.hpp"
#include "lab/records/record_file.hpp"
#include "lab/records/shard_header.hpp"

namespace gep::lab {
namespace {

namespace fs = std::filesystem;

bool ScanLines(std::istream& in, const fs::path& path, std::size_t source, DoneRecords& done);

// Returns whether the file held any record that counts.
bool Scan(const fs::path& path, std::size_t source, DoneRecords& done) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  return ScanLines(in, path, source, done);
}

std::size_t VariantIndex(DoneRecords& done, const Shape& variant) {
  // Few variants in any file: a scan costs less than keeping an index.
  const auto at = std::find(done.variants.begin(), done.variants.end(), variant);
  if (at != done.variants.end()) return static_cast<std::size_t>(at - done.variants.begin());
  done.variants.push_back(variant);
  return done.variants.size() - 1;
}

// Read as every command reads records, so that a resumed file holds only what
// they all take: a line they refuse stops the sweep, named by its place.
bool ScanLines(std::istream& in, const fs::path& path, std::size_t source, DoneRecords& done) {
  bool any = false;
  RecordSource lines{&in, path.string()};
  RecordLine line;
  while (NextRecordLine(lines, line)) {
    // Without its line end the record may have been cut off by the interruption.
    if (!line.ended) {
      ++done.skippedLines;
      break;
    }
    if (line.kind != LineKind::kRecord) continue;
    const std::pair<std::size_t, std::uint32_t> key{VariantIndex(done, line.record.settings.value_or(Shape{})),
                                                    line.record.seed};
    if (done.records.emplace(key, FoundRecord{source, line.offset, line.text.size()}).second) any = true;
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
