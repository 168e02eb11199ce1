#include "lab/rendering/text_width.hpp"

namespace gep::lab {
namespace {

// Width of one character in ems, at the top of what common sans-serif faces give it.
double Em(char c) {
  switch (c) {
    case 'i':
    case 'j':
    case 'l':
    case '.':
    case ',':
    case ':':
    case ';':
    case '|':
    case '!':
    case '\'':
    case ' ': return 0.36;
    case 'f':
    case 't':
    case 'r':
    case 'I':
    case '(':
    case ')':
    case '[':
    case ']':
    case '-':
    case '/': return 0.48;
    case 'm':
    case 'w':
    case 'M':
    case 'W':
    case '@':
    case '%': return 1.02;
    case '=':
    case '+':
    case '<':
    case '>':
    case '~':
    case '#': return 0.86;
    default: break;
  }
  if (c >= 'A' && c <= 'Z') return 0.8;
  return 0.66;
}

constexpr std::string_view kEllipsis = "\u2026";

// The length of the longest prefix of `text` no wider than `width`, ending on a whole UTF-8 character.
std::size_t FittingPrefix(std::string_view text, double width, double fontSize) {
  std::size_t fits = 0;
  for (std::size_t end = 1; end <= text.size(); ++end) {
    if (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) continue;
    if (TextWidth(text.substr(0, end), fontSize) > width) break;
    fits = end;
  }
  return fits;
}

}  // namespace

double TextWidth(std::string_view text, double fontSize) {
  double ems = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xc0) == 0x80) continue;  // a continuation byte: its character counted at its lead byte
    ems += byte >= 0x80 ? 1.0 : Em(c);
  }
  return ems * fontSize;
}

std::vector<std::string> WrappedLines(std::string_view text, double width, double fontSize, int most) {
  std::vector<std::string> lines;
  while (!text.empty() && static_cast<int>(lines.size()) < most) {
    const bool last = static_cast<int>(lines.size()) + 1 == most;
    if (TextWidth(text, fontSize) <= width) {
      lines.emplace_back(text);
      return lines;
    }
    if (last) {
      const std::size_t fits = FittingPrefix(text, width - TextWidth(kEllipsis, fontSize), fontSize);
      lines.push_back(std::string(text.substr(0, fits)) + std::string(kEllipsis));
      return lines;
    }
    const std::size_t fits = FittingPrefix(text, width, fontSize);
    // Break at the last blank that fits, else within the word.
    const std::size_t blank = text.substr(0, fits + 1).find_last_of(' ');
    const std::size_t cut = blank != std::string_view::npos && blank > 0 ? blank : std::max<std::size_t>(fits, 1);
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return lines;
}

}  // namespace gep::lab
