// The one way every command reads a file of records (summary, report,
// compare, a resumed sweep), so that all of them take and refuse the same
// lines: a line at a time, never longer than kMaxRecordLineBytes, refused at
// its first NUL byte, blank lines passed over, shard headers told apart, and
// every record parsed and then held to what an execution can write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "lab/records/execution_record.hpp"
#include "lab/records/shard_header.hpp"

namespace gep::lab {

// The longest line read: well above the longest record a sweep writes (1000
// runs of 1000 generations, each run with two individuals of 10 genes of head
// 21: under 10 MB), so that reading costs no more memory than that whatever
// the input holds.
inline constexpr std::size_t kMaxRecordLineBytes = std::size_t{16} << 20;

struct RecordSource {
  std::istream* in = nullptr;
  std::string name;          // as messages name it
  std::size_t line = 0;      // the number of the last line read, from 1
  std::uint64_t offset = 0;  // of the next line's first byte
};

enum class LineKind {
  kRecord,
  kShardHeader,
  kCutOff,  // the last line, without a line end, and no record: left by a copy or a writer that stopped
};

struct RecordLine {
  LineKind kind = LineKind::kRecord;
  std::string text;    // without its line end
  bool ended = false;  // whether a line end followed it
  std::size_t number = 0;
  std::uint64_t offset = 0;
  ExecutionRecord record;  // of a kRecord
  ShardHeader header;      // of a kShardHeader
  std::string problem;     // of a kCutOff: "NAME:LINE: what is wrong"
};

// Reads on to the next line that is not blank; false at the end of the input.
// Throws LabError "NAME:LINE: what is wrong" for a line that is no record nor
// shard header, except the last one when it has no line end (kCutOff), and
// "cannot read NAME: ..." when a read fails.
bool NextRecordLine(RecordSource& source, RecordLine& line);

// One line of a records file, parsed and checked; throws LabError saying what
// is wrong.
ExecutionRecord ReadRecordLine(std::string_view text);

}  // namespace gep::lab
