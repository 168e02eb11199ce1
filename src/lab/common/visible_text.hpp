// Text read from a file or typed by the user, made safe to show on a terminal
// or in a page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gep::lab {

// `text` with every byte that a terminal would act on, or could not show,
// written as a visible escape: control bytes and bytes of invalid UTF-8 as
// \xNN, the C1 controls U+0080..U+009F as \u0080..\u009f, and a backslash as
// \\ so that an escape cannot be forged. Printable text, UTF-8 included, is
// left as it is.
std::string VisibleText(std::string_view text);

// As VisibleText, but a backslash stays as it is. Text that VisibleText has
// already shown comes out unchanged, so a message that quotes file text
// escaped where it was read, and arguments not yet escaped, has every byte
// escaped exactly once.
std::string TerminalSafeText(std::string_view text);

// The longest message written whole; a longer one keeps its start and its end.
inline constexpr std::size_t kLongestMessage = 1000;

// A message line as the console shows it: shortened to kLongestMessage bytes
// around the part left out, then made terminal safe.
std::string MessageText(std::string_view message);

}  // namespace gep::lab
