#include "lab/records/sweep_files.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "lab/common/lab_error.hpp"
#include "lab/records/record_json.hpp"

namespace gep::lab {
namespace {

std::string Where(const std::string& path, std::size_t line) { return path + ":" + std::to_string(line); }

}  // namespace

void ReadSweepLines(const std::vector<std::string>& paths, const LineVisitor& visit, std::istream* standardInput,
                    ShardSet* shards) {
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
    std::istream& file = fromStandardInput ? *standardInput : opened;
    // Running out of memory inside getline must surface as itself, not as a read error.
    const auto mask = file.exceptions();
    file.exceptions(std::ios::badbit);
    std::string text;
    std::size_t number = 1;
    const auto nextLine = [&] {
      try {
        return static_cast<bool>(std::getline(file, text));
      } catch (const std::ios_base::failure&) {
        throw LabError("cannot read " + path + ": a read failed");
      }
    };
    for (; nextLine(); ++number) {
      if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
      ExecutionRecord record;
      try {
        if (IsShardHeaderLine(text)) {
          const ShardHeader header = ParseShardHeader(text);
          if (shards) shards->Add(header, path);
          continue;
        }
        record = ParseJsonLine(text);
        if (shards) shards->AddRecord(record);
      } catch (const LabError& error) {
        throw LabError(Where(path, number) + ": " + error.what());
      }
      visit(SweepLine{record, text, {index, number}, path});
    }
    if (shards) shards->EndOfFile();  // a header speaks for its own file's records only
    file.exceptions(mask);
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
  const std::string& first = paths[before.file];
  return Where(line.path, line.place.line) + ": seed " + std::to_string(line.record.seed) + " already appears at " +
         Where(first == "-" && standardInput ? "standard input" : first, before.line);
}

std::vector<ExecutionRecord> LoadSweepFiles(const std::vector<std::string>& paths, std::istream* standardInput) {
  std::vector<ExecutionRecord> records;
  ReadSweepFiles(paths, [&](const ExecutionRecord& record) { records.push_back(record); }, standardInput);
  return records;
}

}  // namespace gep::lab
