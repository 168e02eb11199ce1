/*
 * Reads sweep files one line at a time and hands each record to a visitor in file order, holding
 * only one record at a time. Each nonblank line is parsed twice: once into an ExecutionRecord by
 * ParseJsonLine, and once for its top-level "version" and "cpu_seconds" fields by
 * ProvenanceOfLine. A SeedCoverage shared across every file rejects any seed already seen. Every
 * error is rethrown as a LabError that starts with path:line. LoadSweepFiles collects every record
 * into one vector.
 */
#include "lab/sweep_files.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "lab/lab_error.hpp"
#include "lab/record_json.hpp"

namespace gep::lab {
namespace {

std::string Where(const std::string& path, std::size_t line) { return path + ":" + std::to_string(line); }

// The JSON value after the last top-level `"name":`, or nothing. No other
// field of a record holds a quote or these names, so the last match is the
// field itself; this avoids parsing the whole line a second time.
std::optional<nlohmann::json> TopLevelField(std::string_view line, std::string_view name) {
  std::string key(1, '"');
  key.append(name).push_back('"');
  const std::size_t found = line.rfind(key);
  if (found == std::string_view::npos) return std::nullopt;
  std::size_t at = line.find_first_not_of(" \t", found + key.size());
  if (at == std::string_view::npos || line[at] != ':') return std::nullopt;
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t end = at;
  if (line[at] == '"') {
    // Steps past each escaped character so an escaped quote does not end the string. The ++end
    // below moves past the closing quote, so `"1.2"` is parsed whole. An unterminated string runs
    // past the end and is clamped below.
    for (++end; end < line.size() && line[end] != '"'; ++end)
      if (line[end] == '\\') ++end;
    ++end;
  } else {
    // A bare value such as 3.5 ends at the first comma, brace or blank, or gives npos at the end
    // of the line, which the clamp turns into the line's length.
    end = line.find_first_of(",} \t", at);
  }
  end = std::min(end, line.size());
  try {
    return nlohmann::json::parse(line.substr(at, end - at));
  } catch (const nlohmann::json::parse_error&) {
    // Rethrown without a location; ReadSweepFiles adds the file and line.
    throw LabError("field \"" + std::string(name) + "\" holds no valid value");
  }
}

}  // namespace

// A missing field leaves its default. A field that is present but has the wrong type, or a
// negative cpu_seconds, throws.
RecordProvenance ProvenanceOfLine(std::string_view line) {
  RecordProvenance provenance;
  if (const auto version = TopLevelField(line, "version")) {
    if (!version->is_string()) throw LabError("field \"version\" is not a string");
    provenance.version = version->get<std::string>();
  }
  if (const auto cpu = TopLevelField(line, "cpu_seconds")) {
    if (!cpu->is_number() || cpu->get<double>() < 0.0)
      throw LabError("field \"cpu_seconds\" is not a number of seconds");
    provenance.cpuSeconds = cpu->get<double>();
  }
  return provenance;
}

SeedCoverage ReadSweepFiles(const std::vector<std::string>& paths, const RecordVisitor& visit) {
  SeedCoverage coverage;
  for (std::size_t index = 0; index < paths.size(); ++index) {
    const std::string& path = paths[index];
    std::error_code ec;
    // ec swallows errors, so a path that does not exist falls through to the open failure below.
    if (std::filesystem::is_directory(path, ec)) throw LabError("cannot read " + path + ": it is a directory");
    // Cleared so the message cites errno only when the open itself set it.
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) throw LabError("cannot read " + path + ": " + (errno != 0 ? std::strerror(errno) : "cannot open"));
    std::string text;
    for (std::size_t number = 1; std::getline(file, text); ++number) {
      // Lines holding only spaces, tabs or CRs are skipped but still counted, so reported numbers
      // match the file's lines.
      if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
      ExecutionRecord record;
      RecordProvenance provenance;
      try {
        record = ParseJsonLine(text);
        provenance = ProvenanceOfLine(text);
      } catch (const LabError& error) {
        throw LabError(Where(path, number) + ": " + error.what());
      }
      // The location is stored as a file index, so a seed repeated in a later file is reported
      // together with the earlier file's path and line.
      if (const auto before = coverage.Add(record.seed, {index, number}))
        throw LabError(Where(path, number) + ": seed " + std::to_string(record.seed) + " already appears at " +
                       Where(paths[before->file], before->line));
      visit(record, provenance);
    }
    // End of file ends the loop normally; only bad() marks a real read error.
    if (file.bad()) throw LabError("cannot read " + path + ": a read failed");
  }
  return coverage;
}

std::vector<ExecutionRecord> LoadSweepFiles(const std::vector<std::string>& paths) {
  std::vector<ExecutionRecord> records;
  ReadSweepFiles(paths, [&](const ExecutionRecord& record, const RecordProvenance&) { records.push_back(record); });
  return records;
}

}  // namespace gep::lab
