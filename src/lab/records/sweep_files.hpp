// Reading sweep files back: shards from several machines merge by listing them.
#pragma once

#include <functional>
#include <istream>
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
// need fields beyond the record or group the records themselves.
void ReadSweepLines(const std::vector<std::string>& paths, const LineVisitor& visit,
                    std::istream* standardInput = nullptr, ShardSet* shards = nullptr);

// "PATH:LINE: seed N already appears at PATH:LINE", for a reader that checks
// for repeated seeds itself; `paths` are the inputs as given.
std::string RepeatedSeed(const SweepLine& line, RecordPlace before, const std::vector<std::string>& paths,
                         const std::istream* standardInput);

// Every record in memory at once, for small inputs.
std::vector<ExecutionRecord> LoadSweepFiles(const std::vector<std::string>& paths,
                                            std::istream* standardInput = nullptr);

}  // namespace gep::lab
