// What an interrupted sweep left behind: the complete, valid records of its
// work found in the output file and in the partial files beside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "lab/settings/shard.hpp"
#include "lab/records/sweep_work.hpp"

namespace gep::lab {

struct FoundRecord {
  std::size_t source = 0;  // index into DoneRecords::sources
  std::uint64_t offset = 0;
  std::uint64_t length = 0;  // without the line end
};

struct DoneRecords {
  std::vector<std::filesystem::path> sources;  // the files that held any
  // By item of the sweep's work; only where they are, not the bytes.
  std::unordered_map<std::uint64_t, FoundRecord> records;
  std::uint64_t skippedLines = 0;  // incomplete or invalid
};

// Reads `target` (when it is there) and the partial files beside it. A line
// counts when it ends with a line end, is a valid record, and its variant and
// seed are an item of `work` within `slice`; a record that names no variant,
// written before there were variants, is of the classic one. Of two records
// of one item, the first found counts.
DoneRecords FindDoneRecords(const std::filesystem::path& target, const SweepWork& work, WorkSlice slice);

// The line of a found record, read again from its file; safe from any thread.
// Throws LabError when the file changed under the sweep.
std::string ReadFoundRecord(const DoneRecords& done, const FoundRecord& found);

}  // namespace gep::lab
