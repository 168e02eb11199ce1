#include "lab/records/sweep_files.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "lab/common/lab_error.hpp"
#include "lab/common/visible_text.hpp"
#include "lab/records/record_file.hpp"
#include "lab/records/record_json.hpp"

namespace gep::lab {
namespace {

// A place is written in notes as well as in errors: its name is made safe here.
std::string Where(const std::string& path, std::size_t line) {
  return TerminalSafeText(path) + ":" + std::to_string(line);
}

std::string NameOf(const std::string& given, const std::istream* standardInput) {
  return given == "-" && standardInput ? "standard input" : given;
}

}  // namespace

std::string CutOffLine(const std::string& path, std::size_t line) {
  return Where(path, line) + ": the last line is cut off (no line end); left out\n";
}

void ReadSweepLines(const std::vector<std::string>& paths, const LineVisitor& visit, std::istream* standardInput,
                    ShardSet* shards, std::ostream* notes) {
  for (std::size_t index = 0; index < paths.size(); ++index) {
    const bool fromStandardInput = paths[index] == "-" && standardInput != nullptr;
    const std::string path = fromStandardInput ? "standard input" : paths[index];
    std::ifstream opened;
    if (!fromStandardInput) {
      std::error_code ec;
      if (std::filesystem::is_directory(path, ec)) throw LabError("cannot read " + path + ": it is a directory");
      errno = 0;
      opened.open(path, std::ios::binary);
      if (!opened) throw LabError("cannot read " + path + ": " + (errno != 0 ? std::strerror(errno) : "cannot open"));
    }
    RecordSource source{fromStandardInput ? standardInput : &opened, path};
    RecordLine line;
    while (NextRecordLine(source, line)) {
      if (line.kind == LineKind::kCutOff) {
        if (!notes) throw LabError(line.problem);
        *notes << CutOffLine(path, line.number);
        break;
      }
      try {
        if (line.kind == LineKind::kShardHeader) {
          if (shards) shards->Add(line.header, path);
          continue;
        }
        if (shards) shards->AddRecord(line.record);
      } catch (const LabError& error) {
        throw LabError(Where(path, line.number) + ": " + error.what());
      }
      visit(SweepLine{line.record, line.text, {index, line.number}, path});
    }
    if (shards) shards->EndOfFile();  // a header speaks for its own file's records only
  }
}

SeedCoverage ReadSweepFiles(const std::vector<std::string>& paths, const RecordVisitor& visit,
                            std::istream* standardInput, ShardSet* shards) {
  SeedCoverage coverage;
  ReadSweepLines(
      paths,
      [&](const SweepLine& line) {
        if (const auto before = coverage.Add(line.record.seed, line.place))
          throw LabError(RepeatedSeed(line, *before, paths, standardInput));
        visit(line.record);
      },
      standardInput, shards);
  return coverage;
}

std::string RepeatedSeed(const SweepLine& line, RecordPlace before, const std::vector<std::string>& paths,
                         const std::istream* standardInput) {
  return Where(line.path, line.place.line) + ": seed " + std::to_string(line.record.seed) + " already appears at " +
         Where(NameOf(paths[before.file], standardInput), before.line);
}

namespace {

// The line as compare reads it: without the times and the build.
std::string WithoutTimes(ExecutionRecord record) {
  record.version.reset();
  record.elapsedSeconds = 0.0;
  record.cpuSeconds.reset();
  return ToJsonLine(record);
}

// Line `line` of the file, read on from where the last look stopped when it
// can be, so that a run of overlapping records reads the earlier file once.
std::string EarlierLine(Overlaps& overlaps, const std::string& path, std::size_t file, std::size_t line) {
  if (overlaps.file != file || overlaps.line >= line) {
    overlaps.in.close();
    overlaps.in.clear();
    overlaps.in.open(path, std::ios::binary);
    overlaps.file = file;
    overlaps.line = 0;
  }
  std::string text;
  while (overlaps.line < line && std::getline(overlaps.in, text)) ++overlaps.line;
  if (overlaps.line != line) {
    overlaps.file = std::string::npos;
    throw LabError("cannot read " + path + " again at line " + std::to_string(line));
  }
  return text;
}

}  // namespace

void AcceptRepeat(Overlaps& overlaps, const SweepLine& line, RecordPlace before, const std::vector<std::string>& paths,
                  const std::istream* standardInput, const std::string& variant) {
  const std::string repeated = RepeatedSeed(line, before, paths, standardInput);
  const std::string suffix = variant == "classic" ? "" : " (variant " + variant + ")";
  const std::string& firstPath = paths[before.file];
  if (standardInput && (firstPath == "-" || paths[line.place.file] == "-"))
    throw LabError(repeated + suffix + "; standard input cannot be read again to check that the two agree");
  ExecutionRecord earlier;
  try {
    earlier = ParseJsonLine(EarlierLine(overlaps, firstPath, before.file, before.line));
  } catch (const LabError& error) {
    throw LabError(repeated + suffix + "; reading it again: " + error.what());
  }
  if (earlier.seed != line.record.seed || WithoutTimes(earlier) != WithoutTimes(line.record))
    throw LabError(repeated + suffix + " with a different record");
  if (overlaps.count++ == 0)
    overlaps.first = "seed " + std::to_string(line.record.seed) + " of " + variant + " in " +
                     Where(NameOf(firstPath, standardInput), before.line) + " and " + Where(line.path, line.place.line);
}

void WriteOverlaps(const Overlaps& overlaps, std::ostream& notes) {
  if (overlaps.count == 0) return;
  notes << "overlap: " << overlaps.count << (overlaps.count == 1 ? " record appears" : " records appear")
        << " in more than one input (first: " << overlaps.first << "); each counted once\n";
}

std::vector<ExecutionRecord> LoadSweepFiles(const std::vector<std::string>& paths, std::istream* standardInput) {
  std::vector<ExecutionRecord> records;
  ReadSweepFiles(
      paths, [&](const ExecutionRecord& record) { records.push_back(record); }, standardInput);
  return records;
}

}  // namespace gep::lab
