// Reading sweep files back: shards from several machines merge by listing them.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lab/records/execution_record.hpp"
#include "lab/records/seed_coverage.hpp"
#include "lab/records/shard_header.hpp"

namespace gep::lab {

using RecordVisitor = std::function<void(const ExecutionRecord&)>;

// Hands every record of every file to `visit`, in the order given, one at a
// time, so that memory does not grow with the number of records; returns the
// seeds read. "-" is `standardInput` when given. Throws LabError naming the
// file and line of the first unreadable line, or of a seed seen before (with
// where it was first seen).
// Shard headers are checked and, when `shards` is given, gathered there.
SeedCoverage ReadSweepFiles(const std::vector<std::string>& paths, const RecordVisitor& visit,
                            std::istream* standardInput = nullptr, ShardSet* shards = nullptr);

// What ReadSweepLines hands on: the record, the line it was read from, and where.
struct SweepLine {
  const ExecutionRecord& record;
  std::string_view text;
  RecordPlace place;
  const std::string& path;  // as messages name it ("standard input" for -)
};
using LineVisitor = std::function<void(const SweepLine&)>;

// Like ReadSweepFiles, without the check for repeated seeds: for readers that
// need fields beyond the record or group the records themselves. With `notes`,
// a last line without a line end that does not parse, as a copy that stopped
// leaves it, is left out with a note there instead of failing the read.
void ReadSweepLines(const std::vector<std::string>& paths, const LineVisitor& visit,
                    std::istream* standardInput = nullptr, ShardSet* shards = nullptr, std::ostream* notes = nullptr);

// "PATH:LINE: the last line is cut off (no line end); left out", with its line end.
std::string CutOffLine(const std::string& path, std::size_t line);

// Records that appear in more than one place: counted, the first named. Keeps
// one open file to read earlier lines again, not the records.
struct Overlaps {
  std::uint64_t count = 0;
  std::string first;                                // "seed 3 of classic in a.jsonl:3 and b.jsonl:1"
  std::size_t file = static_cast<std::size_t>(-1);  // whose lines `in` is reading
  std::size_t line = 0;                             // the last line read from it
  std::ifstream in;
};

// A seed of `variant` ("classic" or its settings) read again at `line` after
// `before`: counts the overlap when the earlier line, read
// again from its file, holds the same record, times and build aside. Throws
// LabError naming both places when they differ, or when either was standard
// input, which cannot be read again.
void AcceptRepeat(Overlaps& overlaps, const SweepLine& line, RecordPlace before, const std::vector<std::string>& paths,
                  const std::istream* standardInput, const std::string& variant);

// "overlap: N records appear in more than one input (first: ...); each
// counted once", when there were any.
void WriteOverlaps(const Overlaps& overlaps, std::ostream& notes);

// "PATH:LINE: seed N already appears at PATH:LINE", for a reader that checks
// for repeated seeds itself; `paths` are the inputs as given.
std::string RepeatedSeed(const SweepLine& line, RecordPlace before, const std::vector<std::string>& paths,
                         const std::istream* standardInput);

// Every record in memory at once, for small inputs.
std::vector<ExecutionRecord> LoadSweepFiles(const std::vector<std::string>& paths,
                                            std::istream* standardInput = nullptr);

}  // namespace gep::lab
