#include "base/shortened_text.hpp"

namespace gep {
namespace {

bool Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xc0) == 0x80; }

// A UTF-8 sequence has at most three continuation bytes: the character that
// `at` cuts starts at most three bytes back and ends at most three on. Bytes
// that are no text are cut where they fall.
std::size_t HeadEnd(std::string_view text, std::size_t at) {
  for (std::size_t back = 0; back <= 3 && back <= at; ++back)
    if (!Continuation(text[at - back])) return at - back;
  return at;
}

std::size_t TailStart(std::string_view text, std::size_t at) {
  for (std::size_t on = 0; on <= 3 && at + on < text.size(); ++on)
    if (!Continuation(text[at + on])) return at + on;
  return at;
}

}  // namespace

std::string ShortenedText(std::string_view text, std::size_t most) {
  if (text.size() <= most) return std::string(text);
  const std::size_t headEnd = HeadEnd(text, most / 2);
  const std::size_t tailStart = TailStart(text, text.size() - most / 2);
  return std::string(text.substr(0, headEnd)) + "...[" + std::to_string(tailStart - headEnd) + " bytes left out]..." +
         std::string(text.substr(tailStart));
}

}  // namespace gep
