// What an interrupted sweep left behind: the complete, valid records of a
// range found in the output file and in the partial files beside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "lab/seed_range.hpp"

namespace gep::lab {

struct FoundRecord {
  std::size_t source = 0;  // index into DoneRecords::sources
  std::uint64_t offset = 0;
  std::uint64_t length = 0;  // without the line end
};

struct DoneRecords {
  std::vector<std::filesystem::path> sources;  // the files that held any
  std::unordered_map<std::uint32_t, FoundRecord> records;  // by seed; only where they are, not the bytes
  std::uint64_t skippedLines = 0;  // incomplete or invalid
};

// Reads `target` (when it is there) and the partial files beside it. A line
// counts when it ends with a line end, is a valid record and its seed is in
// `range`; of two records of one seed, the first found counts.
DoneRecords FindDoneRecords(const std::filesystem::path& target, SeedRange range);

// The line of a found record, read again from its file; safe from any thread.
// Throws LabError when the file changed under the sweep.
std::string ReadFoundRecord(const DoneRecords& done, const FoundRecord& found);

}  // namespace gep::lab
