// Opening the results file, replaceable so that tests and tools can redirect it.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace gep {

// Returns a stream on the named file opened for appending; a stream in a failed
// state stands for a failed open.
using OpenResultsFile = std::function<std::unique_ptr<std::ostream>(const std::string& name)>;

std::unique_ptr<std::ostream> OpenForAppending(const std::string& name);

// A stream that opens successfully and discards everything: for runs whose
// results nobody keeps.
std::unique_ptr<std::ostream> OpenDiscardingSink(const std::string& name);

// The longest name the open-failure message echoes whole. Every name the
// program's 79-character buffer holds fits; a longer name that failed is
// echoed by its start and end, since every fresh population echoes it again.
inline constexpr std::size_t kLongestShownName = 255;

// "Unable to open <name> for appending." and a newline, with no flush.
void ReportOpenFailure(std::ostream& console, std::string_view name);

// A newline followed by a flush: the line end of the console and the file alike.
inline void EndLine(std::ostream& stream) { stream << '\n' << std::flush; }

}  // namespace gep
