// Figures read out of a command's text by a pattern whose "{}" stand for the
// parts to capture: "{} of {} rows". Plain string searches, so the tests need
// no regular expressions (which one compiler version warns about under the
// sanitizers).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gep::test_support {

// The captures of `pattern` matched at the start of `text` (which may go on
// past it); each capture ends at the first occurrence of the literal text
// after it, or at the end of `text` for a final one. Nothing when it does
// not match.
inline std::optional<std::vector<std::string>> Captures(std::string_view pattern, std::string_view text) {
  std::vector<std::string> captures;
  std::size_t at = 0;
  while (true) {
    const std::size_t hole = pattern.find("{}");
    const std::string_view literal = pattern.substr(0, hole);
    if (text.substr(at, literal.size()) != literal) return std::nullopt;
    at += literal.size();
    if (hole == std::string_view::npos) return captures;
    pattern.remove_prefix(hole + 2);
    const std::string_view next = pattern.substr(0, pattern.find("{}"));
    const std::size_t end = next.empty() ? text.size() : text.find(next, at);
    if (end == std::string_view::npos || end == at) return std::nullopt;
    captures.emplace_back(text.substr(at, end - at));
    at = end;
  }
}

}  // namespace gep::test_support
