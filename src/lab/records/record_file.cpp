#include "lab/records/record_file.hpp"

#include <ios>
#include <streambuf>

#include "lab/common/lab_error.hpp"
#include "lab/records/record_checks.hpp"
#include "lab/records/record_json.hpp"

namespace gep::lab {
namespace {

std::string Place(const RecordSource& source, std::size_t line) { return source.name + ":" + std::to_string(line); }

// The bytes of the next line, straight from the stream's buffer so that a
// NUL or an overlong line stops the read at once: a file of zeros costs one
// byte, one endless line no more than the cap. False at the end of the input.
bool ReadLineText(RecordSource& source, RecordLine& line) {
  using Traits = std::char_traits<char>;
  std::streambuf& buffer = *source.in->rdbuf();
  line.text.clear();
  line.ended = false;
  line.number = source.line + 1;
  line.offset = source.offset;
  for (;;) {
    const Traits::int_type c = buffer.sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) break;
    if (c == '\n') {
      line.ended = true;
      break;
    }
    if (c == '\0')
      throw LabError(Place(source, line.number) + ": the line holds a NUL byte (at byte " +
                     std::to_string(line.text.size() + 1) + "); a records file is text");
    if (line.text.size() == kMaxRecordLineBytes)
      throw LabError(Place(source, line.number) + ": the line is longer than " + std::to_string(kMaxRecordLineBytes) +
                     " bytes, the most a record may take");
    line.text += Traits::to_char_type(c);
  }
  if (!line.ended && line.text.empty()) return false;
  source.line = line.number;
  source.offset += line.text.size() + (line.ended ? 1 : 0);
  return true;
}

}  // namespace

ExecutionRecord ReadRecordLine(std::string_view text) {
  ExecutionRecord record = ParseJsonLine(text);
  CheckRecord(record);
  return record;
}

bool NextRecordLine(RecordSource& source, RecordLine& line) {
  for (;;) {
    try {
      if (!ReadLineText(source, line)) return false;
    } catch (const std::ios_base::failure&) {
      // A running-out of memory is no read error and passes on as itself.
      throw LabError("cannot read " + source.name + ": a read failed");
    }
    if (line.text.find_first_not_of(" \t\r") == std::string::npos) continue;
    try {
      if (IsShardHeaderLine(line.text)) {
        line.header = ParseShardHeader(line.text);
        line.kind = LineKind::kShardHeader;
      } else {
        line.record = ReadRecordLine(line.text);
        line.kind = LineKind::kRecord;
      }
      return true;
    } catch (const LabError& error) {
      line.problem = Place(source, line.number) + ": " + error.text;
      if (line.ended) throw LabError(line.problem);
      line.kind = LineKind::kCutOff;
      return true;
    }
  }
}

}  // namespace gep::lab
