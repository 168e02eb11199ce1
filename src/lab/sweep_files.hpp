// Reading sweep files back: shards from several machines merge by listing them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lab/execution_record.hpp"
#include "lab/seed_coverage.hpp"

namespace gep::lab {

// Which build made a record and what it cost; older records carry neither.
struct RecordProvenance {
  std::optional<std::string> version;
  std::optional<double> cpuSeconds;
};

// The "version" and "cpu_seconds" fields of one record line, where present.
// Throws LabError when one is there with the wrong type.
RecordProvenance ProvenanceOfLine(std::string_view line);

using RecordVisitor = std::function<void(const ExecutionRecord&, const RecordProvenance&)>;

// Hands every record of every file to `visit`, in the order given, one at a
// time, so that memory does not grow with the number of records; returns the
// seeds read. Throws LabError naming the file and line of the first unreadable
// line, or of a seed seen before (with where it was first seen).
SeedCoverage ReadSweepFiles(const std::vector<std::string>& paths, const RecordVisitor& visit);

// Every record in memory at once, for small inputs.
std::vector<ExecutionRecord> LoadSweepFiles(const std::vector<std::string>& paths);

}  // namespace gep::lab
