// A long value cut down to something a console line can echo.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gep {

// `text` itself when it has at most `most` bytes; otherwise its first and last
// most / 2 bytes around "...[N bytes left out]...". A cut never splits a UTF-8
// sequence: it moves to the nearest character boundary inside the kept part.
std::string ShortenedText(std::string_view text, std::size_t most);

}  // namespace gep
