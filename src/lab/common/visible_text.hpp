// Text read from a file, made safe to show on a terminal or in a page.
#pragma once

#include <string>
#include <string_view>

namespace gep::lab {

// `text` with every byte that a terminal would act on, or could not show,
// written as a visible escape: control bytes and bytes of invalid UTF-8 as
// \xNN, the C1 controls U+0080..U+009F as \u0080..\u009f, and a backslash as
// \\ so that an escape cannot be forged. Printable text, UTF-8 included, is
// left as it is.
std::string VisibleText(std::string_view text);

}  // namespace gep::lab
