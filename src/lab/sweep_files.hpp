// Reading sweep files back: shards from several machines merge by listing them.
#pragma once

#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "lab/execution_record.hpp"
#include "lab/seed_coverage.hpp"

namespace gep::lab {

using RecordVisitor = std::function<void(const ExecutionRecord&)>;

// Hands every record of every file to `visit`, in the order given, one at a
// time, so that memory does not grow with the number of records; returns the
// seeds read. "-" is `standardInput` when given. Throws LabError naming the
// file and line of the first unreadable line, or of a seed seen before (with
// where it was first seen).
SeedCoverage ReadSweepFiles(const std::vector<std::string>& paths, const RecordVisitor& visit,
                            std::istream* standardInput = nullptr);

// Every record in memory at once, for small inputs.
std::vector<ExecutionRecord> LoadSweepFiles(const std::vector<std::string>& paths,
                                            std::istream* standardInput = nullptr);

}  // namespace gep::lab
