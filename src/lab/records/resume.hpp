// What earlier sweeps to an output left behind: every complete, valid record
// in the output file and in the partial files beside it, whatever its variant
// and seed, so that a resumed sweep keeps them all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/shape.hpp"

namespace gep::lab {

struct FoundRecord {
  std::size_t source = 0;  // index into DoneRecords::sources
  std::uint64_t offset = 0;
  std::uint64_t length = 0;  // without the line end
};

struct DoneRecords {
  std::vector<std::filesystem::path> sources;  // the files that held any
  std::vector<Shape> variants;                 // in the order first found
  // By (index into `variants`, seed); only where they are, not the bytes.
  std::map<std::pair<std::size_t, std::uint32_t>, FoundRecord> records;
  std::uint64_t skippedLines = 0;  // cut off: the last line of a file, without a line end
};

// Reads `target` (when it is there), then the partial files beside it in name
// order, as every command reads records. A last line without a line end, as
// an interruption leaves it, is left out; any other line that is not a valid
// record throws LabError naming its place, since a resumed file must be one
// that summary and report read. A record that names no variant, written
// before there were variants, is of the classic one. Of two records of one
// variant and seed, the first found counts.
DoneRecords FindDoneRecords(const std::filesystem::path& target);

// The line of a found record, read again from its file; safe from any thread.
// Throws LabError when the file changed under the sweep.
std::string ReadFoundRecord(const DoneRecords& done, const FoundRecord& found);

}  // namespace gep::lab
