// Reading sweep files back: shards from several machines merge by listing them.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "lab/execution_record.hpp"

namespace gep::lab {

// Every line of every file, in the order given; "-" is `standardInput` when
// given. Throws LabError naming the file and line of the first unreadable
// line, or of a seed seen before (with where it was first seen).
std::vector<ExecutionRecord> LoadSweepFiles(const std::vector<std::string>& paths,
                                            std::istream* standardInput = nullptr);

}  // namespace gep::lab
